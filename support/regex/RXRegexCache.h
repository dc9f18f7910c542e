#pragma once

// The process-wide cache of compiled expressions (13 sets of 4 ways, least recently used way
// replaced) and of subjects converted to UTF-16 (two pools of 4, short and long subjects).
//
// ICU keeps a pointer to the text it searches. The converted text is therefore shared: the
// pool, the slot it is attached to and every running operation (a block enumeration runs
// without the lock) each hold a reference, so no eviction or flush frees text that ICU may
// still read.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uregex.h>

#include "platform/foundation/NSError.h"
#include "support/regex/RXRange.h"
#include "support/regex/RXRegexError.h"

// A subject and its UTF-16 text. Immutable once made.
struct RXSubjectText {
    std::string string;
    std::uint64_t hash = 0;
    std::u16string uniChar;
};
using RXSubjectTextPtr = std::shared_ptr<const RXSubjectText>;

// One compiled expression and the subject attached to it.
struct RXCachedRegex {
    std::optional<std::string> regexString;  // none: empty slot
    std::uint64_t regexHash = 0;
    RXRegexOptions options = 0;
    URegularExpression* icu_regex = nullptr;
    std::int64_t captureCount = -1;
    RXSubjectTextPtr setTo;  // the subject attached; ICU reads setTo->uniChar
    RXRange setToRange = RXRange::none();
    RXRange lastFindRange = RXRange::none();
    RXRange lastMatchRange = RXRange::none();

    std::int64_t setToLength() const { return setTo ? std::int64_t(setTo->uniChar.size()) : 0; }
};

class RXRegexCache {
public:
    static constexpr std::size_t kSets = 13;
    static constexpr std::size_t kWays = 4;

    static RXRegexCache& shared();

    // Held by an operation from the lookup to its finished result; nothing is raised while it
    // is held. It guards every slot, both pools, the recency words and the last-used slot:
    // matching is callable on any thread, and every thread shares this one cache.
    std::mutex& lock() { return mutex_; }

    // Lock held. The slot compiled for the pattern and options, or nullptr when it does not
    // compile (the compile error goes to `error` when one is given) or a problem is pending.
    RXCachedRegex* getCachedRegex(const std::string& regex, RXRegexOptions options, NSError* error,
                                  RXPendingProblem& pending);
    // Lock held. The subject's UTF-16 text: the slot's own when it is this subject, else from a
    // pool, else converted into the least recently used buffer of its pool.
    RXSubjectTextPtr subjectText(const std::string& subject, const RXCachedRegex* slot);
    // Lock held. Attaches the text to the slot and hands ICU the range; false on failure.
    bool setToString(RXCachedRegex& slot, RXSubjectTextPtr text, RXRange range, UErrorCode& status,
                     RXPendingProblem& pending);
    // Lock held. Forgets every compiled pattern and every converted subject.
    void flushCaches();
    // Forgets what is cached about one subject (takes the lock).
    void flushSubject(const std::string& subject);

    // For tests and diagnostics: the set a pattern lands in, and whether it is compiled now.
    static std::size_t setIndex(const std::string& regex, RXRegexOptions options);
    bool contains(const std::string& regex, RXRegexOptions options);

private:
    struct Pool {
        std::array<RXSubjectTextPtr, kWays> buffers;
        std::uint16_t recency = 0x0137;
    };

    void resetCachedRegex(RXCachedRegex& slot);
    bool compile(RXCachedRegex& slot, const std::string& regex, std::uint64_t hash, RXRegexOptions options,
                 NSError* error, RXPendingProblem& pending);

    std::mutex mutex_;  // see lock(): every thread that matches shares the cache
    std::array<RXCachedRegex, kSets * kWays> slots_;
    std::array<std::uint16_t, kSets> recency_;
    RXCachedRegex* last_ = nullptr;
    Pool shortSubjects_;
    Pool longSubjects_;

    RXRegexCache();
    ~RXRegexCache();
};

// The recency word of a set or pool: a 4 x 4 bit matrix; row w (bits 4w..4w+3) has bit (3 - v)
// set when way w was used after way v.
std::uint16_t rx_touchWay(std::uint16_t word, std::size_t way);
std::size_t rx_leastRecentlyUsed(std::uint16_t word);

std::uint64_t rx_hash(std::string_view text);
std::u16string rx_utf16(std::string_view text);
std::string rx_utf8(const char16_t* units, std::size_t length);

// The search step: one match in `searchRange` (ICU must have the slot's range). With `update`
// the range moves past the match. The match is left in slot.lastMatchRange.
bool rx_search(RXCachedRegex& slot, RXRange& searchRange, bool update, RXPendingProblem& pending, UErrorCode& status);
// Hands ICU an empty text and forgets the subject.
void rx_detachSubject(RXCachedRegex& slot);
