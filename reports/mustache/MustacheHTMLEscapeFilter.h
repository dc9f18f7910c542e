#pragma once

#include "reports/mustache/MustacheEscaper.h"

// HTML: " & ' < > become entities (the engine's one HTML escaping).
class MustacheHTMLEscapeFilter : public MustacheEscaper {
public:
    std::string escape(std::string_view text) const override;
};
