#pragma once

// One block enumeration's own copy of the compiled expression and a shared reference to the
// subject's UTF-16 text. The enumeration runs on them without the cache lock, so a block may
// call the layer again (on this or another thread), and a flush of the cache meanwhile leaves
// the text this enumeration reads alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "support/regex/RXRegexCache.h"
#include "support/regex/RXRegexDriver.h"

// Entry 0 is the whole match (for components, the component), entries 1 to n the captures.
// capturedStrings is empty with RXRegexEnumerationCapturedStringsNotRequired.
using RXRegexMatchBlock = std::function<void(std::int64_t captureCount, std::span<const std::string> capturedStrings,
                                             std::span<const RXRange> capturedRanges, bool& stop)>;
// Answers the text that takes the match's place; nothing deletes the match.
using RXRegexReplaceBlock = std::function<std::optional<std::string>(
    std::int64_t captureCount, std::span<const std::string> capturedStrings, std::span<const RXRange> capturedRanges,
    bool& stop)>;

enum RXBlockEnumerationOp { RXBlockEnumerationMatchOp = 1, RXBlockEnumerationReplaceOp = 2 };

class RXBlockEnumerationHelper {
public:
    RXBlockEnumerationHelper() = default;
    ~RXBlockEnumerationHelper();
    RXBlockEnumerationHelper(const RXBlockEnumerationHelper&) = delete;
    RXBlockEnumerationHelper& operator=(const RXBlockEnumerationHelper&) = delete;

    RXCachedRegex cachedRegex;  // a private clone, never part of the cache
    RXScratchSlot rangesScratchBuffer;  // a range list that outgrows the stack
};

struct RXEnumerationRequest {
    RXCaller caller;
    std::uint32_t op = RXCapturesArrayOp;  // RXCapturesArrayOp or RXSplitOp
    const std::string* regex = nullptr;
    RXRegexOptions options = 0;
    const std::string* subject = nullptr;
    RXRange range = RXRange::whole();
    RXBlockEnumerationOp kind = RXBlockEnumerationMatchOp;
    RXRegexEnumerationOptions enumerationOptions = 0;
    NSError* error = nullptr;
    const RXRegexMatchBlock* matchBlock = nullptr;
    const RXRegexReplaceBlock* replaceBlock = nullptr;
    // ICU's time limit for each match step of the enumeration (its units of roughly a
    // millisecond of work; 0: none). Running out ends the enumeration as an ICU failure does.
    std::int32_t timeLimit = 0;
};

struct RXEnumerationResult {
    bool errorFree = false;
    std::optional<std::string> replaced;  // replace kind
    std::int64_t count = -1;
    RXRange resolvedRange;
};

RXEnumerationResult rx_performEnumerationUsingBlock(const RXEnumerationRequest& request);
