#pragma once

// The process-wide cache of compiled expressions (13 sets of 4 ways, least recently used way
// replaced; the last-used slot and a 64-entry lookaside table in front of the sets) and of
// subjects converted to UTF-16 (two pools of 4, short and long subjects), with five scratch
// buffers that an operation borrows while it holds the lock.
//
// ICU keeps a pointer to the text it searches. The converted text is therefore shared: the
// pool, the slot it is attached to and every running operation (a block enumeration runs
// without the lock) each hold a reference, so no eviction or flush frees text that ICU may
// still read.

#include <array>
#include <atomic>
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
struct RXSubjectBuffer {
    std::string string;
    std::uint64_t hash = 0;
    std::int64_t length = 0;  // UTF-16 units
    std::u16string uniChar;
};
using RXSubjectBufferPtr = std::shared_ptr<const RXSubjectBuffer>;

// One compiled expression and the subject attached to it.
struct RXCachedRegex {
    std::optional<std::string> regexString;  // none: empty slot
    std::uint64_t regexHash = 0;
    RXRegexOptions options = 0;
    URegularExpression* icu_regex = nullptr;
    std::int64_t captureCount = -1;
    std::uint64_t setToHash = 0;
    std::int64_t setToLength = 0;
    // A UTF-8 string exposes no UTF-16 storage: an attached subject is always read from its
    // buffer.
    bool setToNeedsConversion = false;
    const char16_t* setToUniChar = nullptr;  // the whole subject's text, inside buffer
    RXRange setToRange = RXRange::none();
    RXRange lastFindRange = RXRange::none();
    RXRange lastMatchRange = RXRange::none();
    RXSubjectBufferPtr buffer;  // the subject attached, none when there is none
};

// A heap buffer an operation borrows while it holds the cache lock (or, for a block
// enumeration, one of its own). Resizing keeps the contents, as reallocf does, and on failure
// frees the memory and answers nullptr.
class RXScratchSlot {
public:
    RXScratchSlot() = default;
    ~RXScratchSlot() { release(); }
    RXScratchSlot(const RXScratchSlot&) = delete;
    RXScratchSlot& operator=(const RXScratchSlot&) = delete;

    void* resize(std::size_t bytes);
    void release();
    void* memory() const { return memory_; }
    std::size_t bytes() const { return bytes_; }

private:
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
};

// What each scratch slot holds while it is borrowed.
enum RXScratchSlotIndex : std::size_t {
    RXRangesScratchSlot = 0,        // a long pattern's UTF-16 copy, a grown range list, the replacement work text
    RXStringsScratchSlot = 1,       // a replacement template's UTF-16 copy
    RXArraysScratchSlot = 2,        // per-match lists
    RXDictionariesScratchSlot = 3,  // dictionaries
    RXKeysScratchSlot = 4,          // dictionary keys
    RXScratchSlotCount = 5,
};

// The cache's lock: a mutex that also tells whether it is held, for the lock-status guard.
class RXCacheLock {
public:
    void lock() {
        mutex_.lock();
        held_.store(true, std::memory_order_relaxed);
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        held_.store(true, std::memory_order_relaxed);
        return true;
    }
    void unlock() {
        held_.store(false, std::memory_order_relaxed);
        mutex_.unlock();
    }
    bool isLocked() const { return held_.load(std::memory_order_relaxed); }

private:
    // Every thread that matches shares the one cache: its slots, pools, recency words,
    // lookaside table and scratch slots are all guarded here.
    std::mutex mutex_;
    std::atomic<bool> held_{false};
};

// How the lookups of the cache were answered, for tests and benchmarks.
struct RXLookupCounts {
    std::uint64_t lastUsed = 0;   // the last slot found, the same pattern again
    std::uint64_t lookaside = 0;  // the slot the lookaside table named
    std::uint64_t setScan = 0;    // one of the four ways of the pattern's set
    std::uint64_t compiled = 0;   // compiled into the least recently used way
};

class RXRegexCache {
public:
    static constexpr std::size_t kSets = 13;
    static constexpr std::size_t kWays = 4;
    static constexpr std::size_t kLookasideEntries = 64;

    static RXRegexCache& shared();

    // Held by an operation from the lookup to its finished result; nothing is raised while it
    // is held. Functions take it through RXCacheLockScope.
    RXCacheLock& lock() { return cacheSpinLock_; }

    // Lock held. The slot compiled for the pattern and options, or nullptr when it does not
    // compile (the compile error goes to `error` when one is given) or a problem is pending.
    // First the last slot found, then the slot the lookaside table names for this pattern
    // object and options, then the four ways of the pattern's set; the table's hint is always
    // checked against the slot it names.
    RXCachedRegex* getCachedRegex(const std::string& regex, RXRegexOptions options, NSError* error,
                                  RXPendingProblem& pending);
    // Lock held. Looks the pattern up, attaches the subject and hands ICU the range (its whole
    // length resolved, in `range`); the subject's UTF-16 length goes to `subjectLength` also
    // when the lookup fails. Range problems are made pending. nullptr without a usable slot.
    RXCachedRegex* getCachedRegexSetToString(const std::string& regex, RXRegexOptions options,
                                             const std::string& subject, std::int64_t& subjectLength, RXRange& range,
                                             NSError* error, RXPendingProblem& pending, UErrorCode& status);
    // Lock held. The subject's buffer: the slot's own when it is this subject, else from its
    // pool, else converted into the least recently used buffer of its pool.
    RXSubjectBufferPtr subjectBuffer(const std::string& subject, const RXCachedRegex* slot);
    // Lock held. Attaches the buffer to the slot and hands ICU the range; false on failure.
    bool setCachedRegexToString(RXCachedRegex& slot, RXSubjectBufferPtr buffer, RXRange range, UErrorCode& status,
                                RXPendingProblem& pending);
    // Lock held. Forgets every compiled pattern and every converted subject and frees the
    // scratch slots. The lookaside table and the recency words stay: every hint is checked.
    void flushCaches();
    // Forgets what is cached about one subject (takes the lock).
    void flushSubject(const std::string& subject);

    // Lock held. Scratch slot i (RXScratchSlotIndex).
    RXScratchSlot& scratchSlot(std::size_t i) { return scratchSlots_[i]; }
    // Lock held. Frees all five (an operation does so before it ends).
    void releaseScratchSlots();

    // For tests and diagnostics (each takes the lock): the set a pattern lands in, whether it
    // is compiled now, the slot number the lookaside entry for a pattern object names, the
    // bytes the scratch slots hold, and how lookups were answered.
    static std::size_t setIndex(const std::string& regex, RXRegexOptions options);
    bool contains(const std::string& regex, RXRegexOptions options);
    std::size_t lookasideSlot(const std::string& regex, RXRegexOptions options);
    std::size_t scratchBytes();
    RXLookupCounts lookupCounts();

private:
    struct Pool {
        std::array<RXSubjectBufferPtr, kWays> buffers;
        std::uint16_t recency = 0x0137;
    };

    void resetCachedRegex(RXCachedRegex& slot);
    bool compile(RXCachedRegex& slot, const std::string& regex, std::uint64_t hash, RXRegexOptions options,
                 NSError* error, RXPendingProblem& pending);
    RXCachedRegex* hit(std::size_t slotNumber, std::size_t lookasideEntry);

    RXCacheLock cacheSpinLock_;
    std::array<RXCachedRegex, kSets * kWays> cachedRegexes_;
    std::array<std::uint16_t, kSets> cachedRegexCacheSets_;
    RXCachedRegex* lastCachedRegex_ = nullptr;
    std::array<std::uint8_t, kLookasideEntries> lookasideIndex_{};
    Pool lruFixedBuffer_;
    Pool lruDynamicBuffer_;
    std::array<RXScratchSlot, RXScratchSlotCount> scratchSlots_;
    RXLookupCounts counts_;

    RXRegexCache();
    ~RXRegexCache();
};

// ----- The lock-status guard -----

// The lock-status word of a function that takes the cache lock: bit 0 is set right after
// locking, bit 1 right after unlocking.
using RXLockStatus = unsigned;
inline constexpr RXLockStatus RXLockStatusLocked = 1;
inline constexpr RXLockStatus RXLockStatusUnlocked = 2;

// Run as a function that took the lock leaves, normally or while an exception unwinds through
// it. A word that says locked but not unlocked is an unusual condition: the lock, if still
// held, is released; either way one line goes to the error log (each of its two texts once
// per process) and rx_debugCacheSpinLock is called.
void rx_lockStatusCleanup(RXLockStatus lockStatus);
// The place to stop in a debugger when the guard fires: counts each time it does.
void rx_debugCacheSpinLock();
extern std::atomic<std::uint64_t> rx_lockRecoveryCount;

// Takes the cache lock for one function and keeps its lock-status word. The function unlocks
// it itself before it raises or returns; leaving the scope runs the lock-status guard.
class RXCacheLockScope {
public:
    enum TryTag { Try };
    explicit RXCacheLockScope(RXRegexCache& cache) : cache_(cache) {
        cache_.lock().lock();
        status_ |= RXLockStatusLocked;
    }
    // Does not wait: owns() tells whether the lock was free.
    RXCacheLockScope(RXRegexCache& cache, TryTag) : cache_(cache) {
        if (cache_.lock().try_lock()) status_ |= RXLockStatusLocked;
    }
    ~RXCacheLockScope() { rx_lockStatusCleanup(status_); }
    RXCacheLockScope(const RXCacheLockScope&) = delete;
    RXCacheLockScope& operator=(const RXCacheLockScope&) = delete;

    bool owns() const { return (status_ & RXLockStatusLocked) && !(status_ & RXLockStatusUnlocked); }
    void unlock() {
        if (!owns()) return;
        cache_.lock().unlock();
        status_ |= RXLockStatusUnlocked;
    }

private:
    RXRegexCache& cache_;
    RXLockStatus status_ = 0;
};

// ----- Recency words, hashing and text -----

// The recency word of a set or pool: a 4 x 4 bit matrix; row w (bits 4w..4w+3) has bit (3 - v)
// set when way w was used after way v.
std::uint16_t rx_touchWay(std::uint16_t word, std::size_t way);
std::size_t rx_leastRecentlyUsed(std::uint16_t word);

std::uint64_t rx_hash(std::string_view text);
std::u16string rx_utf16(std::string_view text);
// The UTF-16 units a UTF-8 text takes (malformed bytes counted as one unit each).
std::size_t rx_utf16Length(std::string_view text);
std::string rx_utf8(const char16_t* units, std::size_t length);
// The lookaside entry of a pattern object and options.
std::size_t rx_lookasideEntry(const void* regex, RXRegexOptions options);

// ----- Slots -----

// The search step: one match in `searchRange` (ICU must have the slot's range). With `update`
// the range moves past the match. The match is left in slot.lastMatchRange.
bool rx_search(RXCachedRegex& slot, RXRange& searchRange, bool update, RXPendingProblem& pending, UErrorCode& status);
// Hands ICU an empty text and forgets the subject.
void rx_detachSubject(RXCachedRegex& slot);
// Drops a pool's buffer: the string and its text go once no slot or running operation holds them.
void rx_releaseSubjectBuffer(RXSubjectBufferPtr& buffer);
