#pragma once

// The one driver every string operation runs through: under the cache lock it looks the
// pattern up, attaches the subject, checks ranges and captures, runs the operation and builds
// its result; problems found meanwhile are raised after the lock is released.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unicode/utypes.h>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "support/regex/RXRange.h"
#include "support/regex/RXRegexCache.h"
#include "support/regex/RXRegexError.h"

// The low four bits select the operation; the two flags lie above them.
enum RXRegexOp : std::uint32_t {
    RXSplitOp = 1,
    RXReplaceAllOp = 2,
    RXMatchRangeOp = 3,
    RXMatchedStringsOp = 4,
    RXAllCapturesOp = 5,
    RXCapturesArrayOp = 6,
    RXCaptureDictionaryOp = 7,
    RXCaptureDictionariesOp = 8,
    RXReplaceInPlaceFlag = 0x10,
    RXGroupByMatchFlag = 0x20,
};

// The work of collecting match ranges.
struct RXFindAll {
    std::vector<RXRange> ranges;
    RXRange findInRange;
    RXRange resumeRange;
    std::int64_t matchLimit = std::int64_t(RXRange::NotFound);
    std::int64_t capture = 0;
    std::int64_t addedSplitRanges = 0;
};

struct RXRegexRequest {
    RXCaller caller;
    std::uint32_t op = 0;
    const std::string* regex = nullptr;
    RXRegexOptions options = 0;
    std::int64_t capture = 0;
    const std::string* subject = nullptr;
    RXRange range = RXRange::whole();
    const std::string* replacement = nullptr;
    NSError* error = nullptr;
    std::vector<std::pair<std::string, std::int64_t>> keysAndCaptures;
    bool wantMatchedString = false;  // code 3: also the text of the found range
    // ICU's time limit for this operation's matching (its units of roughly a millisecond of
    // work; 0: none). Running out raises RXICURegexException with U_REGEX_TIME_OUT.
    std::int32_t timeLimit = 0;
};

struct RXRegexResult {
    bool present = false;
    RXRange range = RXRange::none();  // code 3
    RXRange resolvedRange;            // the request range with a whole length resolved
    std::vector<std::string> strings;
    std::vector<std::vector<std::string>> groups;
    Dictionary dictionary;
    std::vector<Dictionary> dictionaries;
    std::string replaced;              // code 2
    std::int64_t replacedCount = -1;   // code 2
};

RXRegexResult rx_performRegexOp(const RXRegexRequest& request);

// Collects the ranges the operation needs into findAll.ranges; true when a problem arose.
bool rx_findRanges(RXCachedRegex& slot, std::uint32_t op, RXFindAll& findAll, RXPendingProblem& pending,
                   UErrorCode& status);

// The capture count of a pattern, -1 when it does not compile; `compiled` tells which.
std::int64_t rx_captureCountCore(const RXCaller& caller, const std::string& regex, RXRegexOptions options,
                                 NSError* error, bool* compiled);

// The text of a range of the subject, as UTF-8.
std::string rx_substring(const RXSubjectText& text, RXRange range);
