/*
 * Resolves a stored name through the context at render time; a name that finds nothing is still a
 * successful evaluation.
 */
#include "reports/mustache/MustacheIdentifierExpression.h"

#include "reports/mustache/MustacheContext.h"

bool MustacheIdentifierExpression::hasValue(Value* value, const MustacheContext& context, bool* isProtected,
                                            NSError* error) const {
    if (value) *value = context.valueForMustacheKey(identifier_, isProtected);
    else if (isProtected) (void)context.valueForMustacheKey(identifier_, isProtected);
    return true;
}

bool MustacheIdentifierExpression::isEqual(const MustacheExpression& other) const {
    const auto* identifier = dynamic_cast<const MustacheIdentifierExpression*>(&other);
    return identifier && identifier->identifier_ == identifier_;
}
