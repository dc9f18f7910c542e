#pragma once

// The inside of a tag once parsed: name, ".", person.name, uppercase(name), f(a)(b). Every
// node of a tag's expression tree carries the tag's token, for error messages.

#include <memory>

#include "platform/foundation/Value.h"
#include "reports/mustache/MustacheToken.h"

class MustacheContext;
class NSError;

class MustacheExpression {
public:
    virtual ~MustacheExpression() = default;

    // Evaluates the expression: true when it could be evaluated (the value may be absent),
    // false with `error` filled otherwise. *isProtected tells whether the value came from the
    // protected stack. The base class answers false.
    virtual bool hasValue(Value* value, const MustacheContext& context, bool* isProtected, NSError* error) const {
        return false;
    }
    // Structural equality; the token is never compared.
    virtual bool isEqual(const MustacheExpression& other) const { return this == &other; }

    const MustacheTokenPtr& token() const { return token_; }
    virtual void setToken(MustacheTokenPtr token) { token_ = std::move(token); }

private:
    MustacheTokenPtr token_;
};

using MustacheExpressionPtr = std::shared_ptr<MustacheExpression>;
