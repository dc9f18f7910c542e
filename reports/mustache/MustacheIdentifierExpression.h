/*
 * Holds one identifier and defers its lookup to hasValue, so the same expression can be evaluated
 * against many contexts. Equality compares the identifier text.
 */
#pragma once

#include <string>

#include "reports/mustache/MustacheExpression.h"

// A name, looked up through the whole context.
class MustacheIdentifierExpression : public MustacheExpression {
public:
    explicit MustacheIdentifierExpression(std::string identifier) : identifier_(std::move(identifier)) {}
    static MustacheExpressionPtr expressionWithIdentifier(std::string identifier) {
        return std::make_shared<MustacheIdentifierExpression>(std::move(identifier));
    }

    const std::string& identifier() const { return identifier_; }
    // Changes the expression in place, so every holder of the shared pointer looks up the new name
    // from then on.
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    bool hasValue(Value* value, const MustacheContext& context, bool* isProtected, NSError* error) const override;
    bool isEqual(const MustacheExpression& other) const override;

private:
    std::string identifier_;
};
