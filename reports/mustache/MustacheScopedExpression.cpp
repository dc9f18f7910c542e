/*
 * Evaluates the base expression first, then looks the identifier up in its result.
 */
#include "reports/mustache/MustacheScopedExpression.h"

#include "reports/mustache/MustacheKeyAccess.h"

bool MustacheScopedExpression::hasValue(Value* value, const MustacheContext& context, bool* isProtected,
                                        NSError* error) const {
    Value base;
    // Only a failing base gives false; the key lookup itself cannot make this call fail.
    if (!baseExpression_->hasValue(&base, context, nullptr, error)) return false;
    if (isProtected) *isProtected = false;
    if (value) *value = MustacheKeyAccess::valueForMustacheKey(scopeIdentifier_, base);
    return true;
}

bool MustacheScopedExpression::isEqual(const MustacheExpression& other) const {
    const auto* scoped = dynamic_cast<const MustacheScopedExpression*>(&other);
    // The identifiers are compared before the bases, which may recurse through a longer chain.
    return scoped && scoped->scopeIdentifier_ == scopeIdentifier_ && baseExpression_->isEqual(*scoped->baseExpression_);
}

void MustacheScopedExpression::setToken(MustacheTokenPtr token) {
    // The base takes its copy before the move below empties token.
    baseExpression_->setToken(token);
    MustacheExpression::setToken(std::move(token));
}
