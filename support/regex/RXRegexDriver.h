#pragma once

// The one driver every string operation runs through: under the cache lock it looks the
// pattern up, attaches the subject, checks ranges and captures, runs the operation and builds
// its result; problems found meanwhile are raised after the lock is released.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// Keys and the capture each names, in order; an operation uses at most RXMaximumKeys of them.
inline constexpr std::size_t RXMaximumKeys = 62;
using RXKeysAndCaptures = std::vector<std::pair<std::string, std::int64_t>>;

// The arguments that followed a first key in a variadic call (its capture, then key, capture,
// and so on), prepared as one list.
struct RXArgumentList {
    explicit RXArgumentList(Array values) : values(std::move(values)) {}
    Array values;
};

// The ranges a find-all starts with, on the caller's stack.
inline constexpr std::size_t RXFindAllStackRanges = 2048;
using RXFindAllStackArea = std::array<RXRange, RXFindAllStackRanges>;

// The work of collecting match ranges: the list starts in a stack area and moves into its
// scratch slot once a subject has more matches (rx_growFindRanges).
struct RXFindAll {
    RXFindAll(RXFindAllStackArea& stackArea, RXScratchSlot& rangesScratchBuffer, RXRange findInRange)
        : ranges(stackArea.data()),
          findInRange(findInRange),
          resumeRange(findInRange),
          capacity(std::int64_t(stackArea.size())),
          size(stackArea.size() * sizeof(RXRange)),
          rangesScratchBuffer(&rangesScratchBuffer) {}

    RXRange* ranges;
    RXRange findInRange;
    RXRange resumeRange;  // the search range after the last search step
    std::int64_t capacity;
    std::int64_t found = 0;
    std::int64_t matchLimit = std::int64_t(RXRange::NotFound);  // stop once this many are stored
    std::int64_t capture = 0;                                    // code 4's capture
    std::int64_t addedSplitRanges = 0;                           // code 1's tail component
    std::uint64_t size;                                          // bytes of the list
    RXScratchSlot* rangesScratchBuffer;

    std::span<const RXRange> foundRanges() const { return {ranges, std::size_t(found)}; }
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
    RXKeysAndCaptures keysAndCaptures;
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

// Collects the ranges the operation needs into findAll; true when a problem arose (running
// out of memory is one that leaves nothing pending).
bool rx_findRanges(RXCachedRegex& slot, std::uint32_t op, RXFindAll& findAll, RXPendingProblem& pending,
                   UErrorCode& status);
// Moves the range list into a larger block of its scratch slot: half again as large at least,
// aiming at what the whole subject needs at the density seen up to lastEnd. False, with an
// empty list, when no memory is to be had.
bool rx_growFindRanges(RXFindAll& findAll, std::uint64_t lastEnd, std::int64_t setToLength, std::int64_t captureCount);
// The result of codes 1, 4, 5 and 6 from the ranges: their texts, or with RXGroupByMatchFlag
// one list per match. False when the ranges do not make whole matches.
bool rx_makeArray(const RXCachedRegex& slot, const RXFindAll& findAll, std::uint32_t op, RXRegexResult& result,
                  RXPendingProblem& pending);
// The result of codes 7 and 8: per match, each key with the text of its capture (a capture that
// took no part leaves its key out).
bool rx_makeDictionary(const RXCachedRegex& slot, const RXFindAll& findAll, std::uint32_t op,
                       const RXKeysAndCaptures& keysAndCaptures, RXRegexResult& result, RXPendingProblem& pending);
// The pairs of a key list given as a first key and the arguments after it: its capture, then
// key, capture, and so on. Gathering stops at a missing (nil) key, at a key without its capture
// and after 62 pairs; each capture is read as a 32-bit integer.
RXKeysAndCaptures rx_collectKeysAndCaptures(const std::string& firstKey, const RXArgumentList& arguments);

// The capture count of a pattern, -1 when it does not compile; `compiled` tells which.
std::int64_t rx_captureCountCore(const RXCaller& caller, const std::string& regex, RXRegexOptions options,
                                 NSError* error, bool* compiled);

// The text of a range of the subject, as UTF-8.
std::string rx_substring(const RXSubjectBuffer& buffer, RXRange range);
