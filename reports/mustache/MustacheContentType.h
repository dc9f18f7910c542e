#pragma once

#include <cstdint>

// What a template renders: HTML-safe markup or plain text.
enum MustacheContentType : std::uint64_t {
    MustacheContentTypeHTML = 0,
    MustacheContentTypeText = 1,
};
