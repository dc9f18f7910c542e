#pragma once

#include "reports/mustache/MustacheEscaper.h"

// Inside a JavaScript string literal: control characters, quotes, & - ; < = > \ and the
// line and paragraph separators U+2028 and U+2029 become \uXXXX.
class MustacheJavascriptEscaper : public MustacheEscaper {
public:
    std::string escape(std::string_view text) const override;
};
