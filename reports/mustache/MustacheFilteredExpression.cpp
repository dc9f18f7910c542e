/*
 * Evaluates a filter call and builds the errors for a filter that is absent or of the wrong type.
 * The filter and argument expressions are evaluated first, in the same context, and a failure in
 * either ends the evaluation. The filter then either remembers the argument or transforms it,
 * depending on the curry flag set by the parser.
 */
#include "reports/mustache/MustacheFilteredExpression.h"

#include "reports/mustache/MustacheError.h"
#include "reports/mustache/MustacheFilter.h"

namespace {

std::string tagText(const MustacheToken& token) { return std::string(token.templateSubstring()); }

NSError missingFilterError(const MustacheTokenPtr& token) {
    // Without a token there is no tag text or line to quote, so the message stays general.
    if (!token) return mustacheError(MustacheErrorCodeRenderingError, "Missing filter");
    std::string message = "Missing filter in tag `" + tagText(*token) + "` at line " + std::to_string(token->line());
    if (!token->templateID().isNil()) message += " of template " + token->templateID().description();
    return mustacheError(MustacheErrorCodeRenderingError, message);
}

NSError notAFilterError(const MustacheTokenPtr& token, const Value& filter) {
    std::string message = "Object does not conform to MustacheFilter protocol";
    if (token) {
        message += " in tag `" + tagText(*token) + "` at line " + std::to_string(token->line());
        if (!token->templateID().isNil()) message += " of template " + token->templateID().description();
    }
    message += ": " + filter.description();
    return mustacheError(MustacheErrorCodeRenderingError, message);
}

}  // namespace

bool MustacheFilteredExpression::hasValue(Value* value, const MustacheContext& context, bool* isProtected,
                                          NSError* error) const {
    Value filterValue;
    // Subexpressions fill the error slot themselves, so their failure is passed on without a
    // second report. Whether they came from the protected stack is not asked for, as it has no
    // bearing on the result.
    if (!filterExpression_->hasValue(&filterValue, context, nullptr, error)) return false;
    Value argument;
    if (!argumentExpression_->hasValue(&argument, context, nullptr, error)) return false;

    if (filterValue.isNil()) {
        reportMustacheError(missingFilterError(token()), error);
        return false;
    }
    auto filter = filterValue.asObjectOf<MustacheFilter>();
    if (!filter) {
        reportMustacheError(notAFilterError(token(), filterValue), error);
        return false;
    }
    // The result is computed, so it does not count as protected even when the filter or argument
    // was.
    if (isProtected) *isProtected = false;
    // A caller that passes no value slot learns whether the call can be evaluated, without this
    // filter being applied.
    if (value) {
        // A filter that cannot curry answers nullptr and transforms the argument at once. With
        // such a filter, f(a, b) works like f(a)(b): the result of f(a) must itself be a filter to
        // take b.
        std::shared_ptr<MustacheFilter> curried = curry_ ? filter->filterByCurryingArgument(argument) : nullptr;
        *value = curried ? Value(std::shared_ptr<Object>(curried)) : filter->transformedValue(argument);
    }
    return true;
}

bool MustacheFilteredExpression::isEqual(const MustacheExpression& other) const {
    const auto* filtered = dynamic_cast<const MustacheFilteredExpression*>(&other);
    return filtered && filterExpression_->isEqual(*filtered->filterExpression_) &&
           argumentExpression_->isEqual(*filtered->argumentExpression_);
}

void MustacheFilteredExpression::setToken(MustacheTokenPtr token) {
    filterExpression_->setToken(token);
    argumentExpression_->setToken(token);
    // The token is moved last, because both children need their copy first.
    MustacheExpression::setToken(std::move(token));
}
