#pragma once

// How the regular-expression layer reports problems: exceptions with a "*** -[Class selector]: "
// prefix for argument and state problems, NSError values of "RXICURegexErrorDomain" for patterns
// that do not compile and ICU warnings, and internal-inconsistency records. Problems found while
// the cache lock is held wait in an RXPendingProblem and are raised after it is released.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unicode/parseerr.h>
#include <unicode/utypes.h>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSException.h"
#include "support/regex/RXRange.h"

inline constexpr const char* RXICURegexErrorDomain = "RXICURegexErrorDomain";
inline constexpr const char* RXICURegexException = "RXICURegexException";

inline constexpr const char* RXICURegexRegexErrorKey = "RXICURegexRegex";
inline constexpr const char* RXICURegexRegexOptionsErrorKey = "RXICURegexRegexOptions";
inline constexpr const char* RXICURegexErrorCodeErrorKey = "RXICURegexErrorCode";
inline constexpr const char* RXICURegexErrorNameErrorKey = "RXICURegexErrorName";
inline constexpr const char* RXICURegexSubjectStringErrorKey = "RXICURegexSubjectString";
inline constexpr const char* RXICURegexSubjectRangeErrorKey = "RXICURegexSubjectRange";
inline constexpr const char* RXICURegexReplacementStringErrorKey = "RXICURegexReplacementString";
inline constexpr const char* RXICURegexReplacedStringErrorKey = "RXICURegexReplacedString";
inline constexpr const char* RXICURegexReplacedCountErrorKey = "RXICURegexReplacedCount";
inline constexpr const char* RXICURegexEnumerationOptionsErrorKey = "RXICURegexEnumerationOptions";
inline constexpr const char* RXICURegexLineErrorKey = "RXICURegexLine";
inline constexpr const char* RXICURegexOffsetErrorKey = "RXICURegexOffset";
inline constexpr const char* RXICURegexPreContextErrorKey = "RXICURegexPreContext";
inline constexpr const char* RXICURegexPostContextErrorKey = "RXICURegexPostContext";

// Who raised: the receiver's class and the selector, for the reason prefix.
struct RXCaller {
    const char* className = "NSString";
    const char* selector = "";
    bool classOperation = false;
};

// Everything an error or exception can tell about an operation. Flag bit 0 adds the range,
// bit 1 the replaced count, bit 2 the enumeration options.
struct RXErrorContext {
    std::uint32_t flags = 0;
    std::optional<std::string> regex;
    RXRegexOptions options = 0;
    const UParseError* parseError = nullptr;
    std::int32_t status = 0;
    std::optional<std::string> subject;
    RXRange range;
    std::optional<std::string> replacement;
    std::optional<std::string> replaced;
    std::int64_t replacedCount = 0;
    RXRegexEnumerationOptions enumerationOptions = 0;
};

// The first problem found under the lock; later ones are dropped.
class RXPendingProblem {
public:
    bool isSet() const { return exception_.has_value(); }
    void exception(const char* name, std::string message, Dictionary userInfo = {});
    // A failed internal check: raised as NSInternalInconsistencyException.
    void assertion(const char* function, int line, std::string message);
    // Raises the problem, if any, with the caller's prefix; called once the lock is released.
    void raiseDelayed(const RXCaller& caller) const;

private:
    std::optional<NSException> exception_;
};

std::string rx_prefixedReason(const RXCaller& caller, const std::string& message);
// At most 62 entries: the context's, then the extra pairs.
Dictionary rx_makeUserInfo(const RXErrorContext& context, const std::vector<std::pair<std::string, Value>>& extra = {});
NSError rx_makeError(const RXErrorContext& context, std::optional<std::string> description);
NSException rx_makeICUException(const std::optional<std::string>& regex, RXRegexOptions options, std::int32_t status);
[[noreturn]] void rx_raise(const RXCaller& caller, const char* name, const std::string& message);
