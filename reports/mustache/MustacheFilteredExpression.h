/*
 * Declares the tree node for applying a filter to one argument. Calls with several arguments are
 * chains of these nodes, each the filter of the next: f(a, b, c) is a node for c over a curried
 * node for b over a curried node for a. Both subexpressions must be non-null, since evaluation,
 * comparison and token setting dereference them unchecked.
 */
#pragma once

#include "reports/mustache/MustacheExpression.h"

// filter(argument). In f(a, b) every argument but the last is curried into the filter.
class MustacheFilteredExpression : public MustacheExpression {
public:
    MustacheFilteredExpression(MustacheExpressionPtr filterExpression, MustacheExpressionPtr argumentExpression, bool curry)
        : filterExpression_(std::move(filterExpression)), argumentExpression_(std::move(argumentExpression)), curry_(curry) {}
    static MustacheExpressionPtr expressionWithFilterExpression(MustacheExpressionPtr filterExpression,
                                                                MustacheExpressionPtr argumentExpression, bool curry) {
        return std::make_shared<MustacheFilteredExpression>(std::move(filterExpression), std::move(argumentExpression), curry);
    }

    const MustacheExpressionPtr& filterExpression() const { return filterExpression_; }
    // Only replaces the child; the tag's token is not passed on, so setToken must run again if the
    // new expression lacks it.
    void setFilterExpression(MustacheExpressionPtr filterExpression) { filterExpression_ = std::move(filterExpression); }
    const MustacheExpressionPtr& argumentExpression() const { return argumentExpression_; }
    void setArgumentExpression(MustacheExpressionPtr argumentExpression) {
        argumentExpression_ = std::move(argumentExpression);
    }
    bool curry() const { return curry_; }

    bool hasValue(Value* value, const MustacheContext& context, bool* isProtected, NSError* error) const override;
    bool isEqual(const MustacheExpression& other) const override;
    void setToken(MustacheTokenPtr token) override;

private:
    MustacheExpressionPtr filterExpression_;
    MustacheExpressionPtr argumentExpression_;
    // True when more arguments follow in the same parentheses, so the filter is asked to remember
    // this one instead of producing its result.
    bool curry_;
};
