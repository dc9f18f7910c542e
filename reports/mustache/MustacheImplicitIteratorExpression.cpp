/*
 * Reads the top object straight from the context, with no key lookup, and so cannot fail.
 */
#include "reports/mustache/MustacheImplicitIteratorExpression.h"

#include "reports/mustache/MustacheContext.h"

bool MustacheImplicitIteratorExpression::hasValue(Value* value, const MustacheContext& context, bool* isProtected,
                                                  NSError* error) const {
    // No key is involved, so the flag is cleared rather than left at the caller's old value.
    if (isProtected) *isProtected = false;
    if (value) *value = context.topMustacheObject();
    return true;
}
