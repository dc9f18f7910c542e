#pragma once

#include "reports/mustache/MustacheEscaper.h"

// One query value or path segment: characters not allowed in a URL are percent-escaped as
// UTF-8 bytes, then the separators that keep a meaning inside a URL as well.
class MustacheURLEscapeFilter : public MustacheEscaper {
public:
    std::string escape(std::string_view text) const override;
};
