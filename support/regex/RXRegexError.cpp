/*
 * Turns ICU statuses and caller mistakes into NSError and NSException values. The error and
 * exception builders share rx_makeUserInfo, which flattens an RXErrorContext into a dictionary,
 * while rx_raise throws at once with the caller's prefix. RXPendingProblem instead stores an
 * exception whose reason has no prefix yet; raiseDelayed adds it when it throws, so the code that
 * records a problem need not know the caller.
 */
#include "support/regex/RXRegexError.h"

#include <cstdio>

#include <unicode/ustring.h>
#include <unicode/utypes.h>

namespace {

// Checked only while the extra pairs are added. The context alone fills at most 15 entries, so it
// stays well under the limit.
constexpr std::size_t kMaximumUserInfoEntries = 62;

std::string utf8Of(const UChar* text) {
    // One UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair needs 4 for its two
    // units. Five units therefore get 16 bytes, the last for the terminator.
    std::string out(std::size_t(u_strlen(text)) * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The length -1 makes ICU read up to the terminating NUL. An unpaired surrogate becomes
    // U+FFFD, itself 3 bytes, instead of failing the whole conversion.
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &length, text, -1, 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
    return out;
}

}  // namespace

// A class name "NSString" and selector "foo:" on an instance give "*** -[NSString foo:]: " before
// the message. A null or empty name is replaced by its placeholder, so no null pointer reaches the
// string.
std::string rx_prefixedReason(const RXCaller& caller, const std::string& message) {
    return std::string("*** ") + (caller.classOperation ? '+' : '-') + "[" +
           (caller.className && *caller.className ? caller.className : "<NULL>") + " " +
           (caller.selector && *caller.selector ? caller.selector : ":NULL:") + "]: " + message;
}

void RXPendingProblem::exception(const char* name, std::string message, Dictionary userInfo) {
    if (!exception_) exception_.emplace(name, std::move(message), std::move(userInfo));
}

void RXPendingProblem::assertion(const char* function, int line, std::string message) {
    if (exception_) return;
    // The record copies the message before the emplace below moves it away, so the two statements
    // must keep this order.
    Dictionary record{{"description", Value(message)},
                      {"function", Value(function)},
                      {"file", Value("support/regex")},
                      {"line", Value(line)},
                      {"exceptionName", Value(NSInternalInconsistencyException)}};
    exception_.emplace(NSInternalInconsistencyException, std::move(message), std::move(record));
}

// Throws a new exception and leaves the stored one as it was, so isSet() stays true and a second
// call would throw again.
void RXPendingProblem::raiseDelayed(const RXCaller& caller) const {
    if (!exception_) return;
    throw NSException(exception_->name(), rx_prefixedReason(caller, exception_->reason()), exception_->userInfo());
}

Dictionary rx_makeUserInfo(const RXErrorContext& c, const std::vector<std::pair<std::string, Value>>& extra) {
    Dictionary info;
    const char* errorName = u_errorName(UErrorCode(c.status));
    info.set(RXICURegexRegexErrorKey, Value(c.regex ? *c.regex : std::string("<NULL regex>")));
    info.set(RXICURegexRegexOptionsErrorKey, Value(unsigned(c.options)));
    info.set(RXICURegexErrorCodeErrorKey, Value(int(c.status)));
    info.set(RXICURegexErrorNameErrorKey, Value(errorName));
    if (c.subject) info.set(RXICURegexSubjectStringErrorKey, Value(*c.subject));
    // The flag tells a range that was given from the default one, which the value alone could not.
    // Flags of 5 add the range and the enumeration options but not the count.
    if (c.flags & 1) info.set(RXICURegexSubjectRangeErrorKey, Value::array({Value(c.range.location), Value(c.range.length)}));
    if (c.replacement) info.set(RXICURegexReplacementStringErrorKey, Value(*c.replacement));
    if (c.replaced) info.set(RXICURegexReplacedStringErrorKey, Value(*c.replaced));
    if (c.flags & 2) info.set(RXICURegexReplacedCountErrorKey, Value(c.replacedCount));
    if (c.flags & 4) info.set(RXICURegexEnumerationOptionsErrorKey, Value(c.enumerationOptions));
    // A line of -1 counts as no known position, and the reason then names only the error.
    if (c.parseError && c.parseError->line != -1) {
        const std::string pre = utf8Of(c.parseError->preContext);
        const std::string post = utf8Of(c.parseError->postContext);
        info.set(RXICURegexLineErrorKey, Value(c.parseError->line));
        info.set(RXICURegexOffsetErrorKey, Value(c.parseError->offset));
        info.set(RXICURegexPreContextErrorKey, Value(pre));
        info.set(RXICURegexPostContextErrorKey, Value(post));
        info.set(NSLocalizedFailureReasonErrorKey,
                 Value("The error " + std::string(errorName) + " occurred at line " + std::to_string(c.parseError->line) +
                       ", column " + std::to_string(c.parseError->offset) + ": " + pre + "<<HERE>>" + post));
    } else {
        info.set(NSLocalizedFailureReasonErrorKey, Value("The error " + std::string(errorName) + " occurred."));
    }
    for (const auto& [key, value] : extra) {
        // An empty key or a nil value ends the list: the pairs after it are dropped too, not just
        // the one at fault.
        if (info.size() >= kMaximumUserInfoEntries || key.empty() || value.isNil()) break;
        info.set(key, value);
    }
    return info;
}

NSError rx_makeError(const RXErrorContext& context, std::optional<std::string> description) {
    // Without a description the status supplies one: 66310 gives "ICU regular expression error
    // #66310, U_REGEX_MISMATCHED_PAREN." A status of 0 has no error to name and gets the fixed
    // sentence.
    if (!description) {
        if (context.status != 0) {
            char text[160];
            std::snprintf(text, sizeof text, "ICU regular expression error #%d, %s.", int(context.status),
                          u_errorName(UErrorCode(context.status)));
            description = text;
        } else {
            description = "No description of this error is available.";
        }
    }
    return NSError(RXICURegexErrorDomain, context.status,
                   rx_makeUserInfo(context, {{NSLocalizedDescriptionKey, Value(*description)}}));
}

// Returns the exception without throwing it, and its reason carries no caller prefix. No parse
// error is passed on, so the failure reason in the user info has no line or column.
NSException rx_makeICUException(const std::optional<std::string>& regex, RXRegexOptions options, std::int32_t status) {
    RXErrorContext context;
    context.regex = regex;
    context.options = options;
    context.status = status;
    char reason[160];
    std::snprintf(reason, sizeof reason, "ICU regular expression error #%d, %s.", int(status), u_errorName(UErrorCode(status)));
    return NSException(RXICURegexException, reason, rx_makeUserInfo(context));
}

void rx_raise(const RXCaller& caller, const char* name, const std::string& message) {
    throw NSException(name, rx_prefixedReason(caller, message));
}
