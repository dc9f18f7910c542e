/*
 * An expression without state: its value depends on the context alone, so two instances are equal
 * whenever their types match, which isEqual tests with a cast.
 */
#pragma once

#include "reports/mustache/MustacheExpression.h"

// ".": the nearest object of the context.
class MustacheImplicitIteratorExpression : public MustacheExpression {
public:
    static MustacheExpressionPtr expression() { return std::make_shared<MustacheImplicitIteratorExpression>(); }

    bool hasValue(Value* value, const MustacheContext& context, bool* isProtected, NSError* error) const override;
    bool isEqual(const MustacheExpression& other) const override {
        return dynamic_cast<const MustacheImplicitIteratorExpression*>(&other) != nullptr;
    }
};
