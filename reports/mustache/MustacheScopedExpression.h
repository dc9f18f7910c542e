/*
 * Represents one step of a dotted path as a node that owns its base expression, so longer paths
 * nest: a.b.c is the identifier c over a node with the identifier b over a. Evaluation, comparison
 * and token assignment all pass down through the base.
 */
#pragma once

#include <string>

#include "reports/mustache/MustacheExpression.h"

// base.identifier: the key looked up inside the base's value only.
class MustacheScopedExpression : public MustacheExpression {
public:
    // The base must not be null, because hasValue, isEqual and setToken dereference it without a
    // check.
    MustacheScopedExpression(MustacheExpressionPtr baseExpression, std::string scopeIdentifier)
        : baseExpression_(std::move(baseExpression)), scopeIdentifier_(std::move(scopeIdentifier)) {}
    static MustacheExpressionPtr expressionWithBaseExpression(MustacheExpressionPtr baseExpression,
                                                              std::string scopeIdentifier) {
        return std::make_shared<MustacheScopedExpression>(std::move(baseExpression), std::move(scopeIdentifier));
    }

    const MustacheExpressionPtr& baseExpression() const { return baseExpression_; }
    // The same rule holds here: a null base would break the next evaluation.
    void setBaseExpression(MustacheExpressionPtr baseExpression) { baseExpression_ = std::move(baseExpression); }
    const std::string& scopeIdentifier() const { return scopeIdentifier_; }
    void setScopeIdentifier(std::string scopeIdentifier) { scopeIdentifier_ = std::move(scopeIdentifier); }

    bool hasValue(Value* value, const MustacheContext& context, bool* isProtected, NSError* error) const override;
    bool isEqual(const MustacheExpression& other) const override;
    void setToken(MustacheTokenPtr token) override;

private:
    // The part left of the last dot, possibly a scoped expression itself.
    MustacheExpressionPtr baseExpression_;
    std::string scopeIdentifier_;
};
