#pragma once

// Reads the content of a variable or section tag into an expression: dotted names, ".",
// and filter calls with one or more arguments, nestable, blanks allowed between the parts.

#include <string_view>

#include "reports/mustache/MustacheExpression.h"

class NSError;

class MustacheExpressionParser {
public:
    // Deeper expressions are refused, so that evaluating one never exhausts the stack.
    static constexpr int maximumDepth = 128;

    // The expression, or nullptr. On failure *empty (when given) tells an empty content
    // ("Missing expression") from an invalid one ("Invalid expression", or "Expression nested
    // too deeply"); the error slot receives a parse error with that message.
    MustacheExpressionPtr parseExpression(std::string_view content, bool* empty, NSError* error) const;
};
