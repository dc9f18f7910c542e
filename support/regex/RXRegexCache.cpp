/*
 * Turns a pattern with its options into a compiled ICU expression, attaches a UTF-8 subject to it
 * as UTF-16 text and steps through the matches. getCachedRegexSetToString finds or compiles the
 * slot, gets the converted subject and hands ICU the range; rx_search then works on that slot and
 * leaves its result there. Hashes and addresses only narrow a lookup: a slot or buffer is reused
 * after its full text has compared equal. Range and consistency problems are recorded in the
 * pending object and ICU failures in a status, so the caller can unlock first. Methods that take
 * the lock themselves must not be called by a thread that already holds it, since the mutex is not
 * recursive.
 */
#include "support/regex/RXRegexCache.h"

#include <climits>
#include <cstdlib>

#include <unicode/ustring.h>

#include "platform/foundation/ErrorLog.h"
#include "support/regex/RXLowMemoryWarningObserver.h"

namespace {

// The longest subject, in UTF-16 units, that goes to lruFixedBuffer_: 2047 units still do, 2048 go
// to lruDynamicBuffer_.
constexpr std::int64_t kFixedBufferLimit = 2047;
// Patterns shorter than this many UTF-16 units are converted on the stack.
constexpr std::size_t kStackPatternUnits = 65536;
// Static storage, so ICU may keep pointing at it after a slot's subject is gone.
const char16_t kEmptyText[1] = {0};

// A broken invariant that no input can reach: the process stops.
[[noreturn]] void rx_fatal(int line, const char* condition) {
    logLine("support/regex/RXRegexCache.cpp:" + std::to_string(line) + ": Invalid parameter not satisfying: " + condition);
    std::abort();
}

// One flag for each text of the guard; exchange lets a single thread see false, so each line is
// logged once even when threads race.
std::atomic<bool> warnedStillLocked{false};
std::atomic<bool> warnedNotLocked{false};

}  // namespace

// ----- The lock-status guard -----

std::atomic<std::uint64_t> rx_lockRecoveryCount{0};

void rx_debugCacheSpinLock() { rx_lockRecoveryCount.fetch_add(1, std::memory_order_relaxed); }

void rx_lockStatusCleanup(RXLockStatus lockStatus) {
    // Only a word of exactly "locked" goes on. 0 is a Try that found the lock taken, and 3 is a
    // scope that unlocked normally.
    if (!(lockStatus & RXLockStatusLocked) || (lockStatus & RXLockStatusUnlocked)) return;
    RXCacheLock& lock = RXRegexCache::shared().lock();
    if (lock.isLocked()) {
        if (!warnedStillLocked.exchange(true))
            logLine("[StringRegex] Unusual condition detected: Recorded that rx_cacheSpinLock was locked, but for some "
                    "reason it was not unlocked.  Forcibly unlocking rx_cacheSpinLock. Set a breakpoint at "
                    "rx_debugCacheSpinLock to debug. This warning is only printed once.");
        rx_debugCacheSpinLock();
        lock.unlock();
    } else {
        if (!warnedNotLocked.exchange(true))
            logLine("[StringRegex] Unusual condition detected: Recorded that rx_cacheSpinLock was locked, but for some "
                    "reason it was not unlocked, yet rx_cacheSpinLock is currently not locked? Set a breakpoint at "
                    "rx_debugCacheSpinLock to debug. This warning is only printed once.");
        rx_debugCacheSpinLock();
    }
}

// ----- Scratch slots -----

void* RXScratchSlot::resize(std::size_t bytes) {
    // realloc leaves the old block allocated when it fails, so the branch below has to free it. A
    // request for 0 bytes takes the same branch and leaves the slot empty.
    void* grown = bytes ? std::realloc(memory_, bytes) : nullptr;
    if (!grown) {
        release();
        return nullptr;
    }
    memory_ = grown;
    bytes_ = bytes;
    return memory_;
}

void RXScratchSlot::release() {
    std::free(memory_);
    memory_ = nullptr;
    bytes_ = 0;
}

// ----- Recency words, hashing and text -----

std::uint16_t rx_touchWay(std::uint16_t word, std::size_t way) {
    // Sets the way's whole row, then clears its column in every row, its own diagonal bit
    // included; the other order would leave that bit set and the row could never become 0. From
    // 0x0137, touching way 3 gives 0xF137, then 0xE026: row 2 is now 0, so way 2 is the next to be
    // replaced.
    return std::uint16_t((word | (0xFu << (4 * way))) & ~(0x1111u << (3 - way)));
}

std::size_t rx_leastRecentlyUsed(std::uint16_t word) {
    // The least recently used way was used after no other, so its row is 0. In a word built from
    // 0x0137 by rx_touchWay exactly one row is 0, which is why running out of rows counts as a
    // broken invariant.
    for (std::size_t way = RXRegexCache::kWays; way-- > 0;) {
        if (((word >> (4 * way)) & 0xF) == 0) return way;
    }
    rx_fatal(__LINE__, "leastRecentlyUsed < (4UL)");
}

// 64-bit FNV-1a over the bytes. The unsigned loop variable keeps bytes above 0x7F from being
// sign-extended into the upper bits of the hash.
std::uint64_t rx_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::u16string rx_utf16(std::string_view text) {
    // One unit per byte is enough: a two-byte character becomes one unit and a four-byte character
    // a pair of two.
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length, text.data(),
                         int32_t(text.size()), 0xFFFD, nullptr, &status);
    // ASCII text fills the buffer exactly and leaves no room for a terminator, which ICU reports
    // as a warning. The string keeps its own length, so none is needed.
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    out.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
    return out;
}

std::size_t rx_utf16Length(std::string_view text) {
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // With no destination ICU only counts. It reports an overflow for any text that is not empty
    // but still sets the length, so the status is not looked at.
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
    return std::size_t(length);
}

std::string rx_utf8(const char16_t* units, std::size_t length) {
    if (length == 0) return {};
    // Three bytes per unit is the worst case: a single unit takes at most three, and a surrogate
    // pair takes four for its two units. An unpaired surrogate becomes U+FFFD, also three bytes.
    std::string out(length * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &written, reinterpret_cast<const UChar*>(units),
                       int32_t(length), 0xFFFD, nullptr, &status);
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    out.resize(U_SUCCESS(status) ? std::size_t(written) : 0);
    return out;
}

std::size_t rx_lookasideEntry(const void* regex, RXRegexOptions options) {
    const auto address = std::uint32_t(reinterpret_cast<std::uintptr_t>(regex) >> 4);
    // The shifted copy lets higher option bits count. An option value of 256 alone is a multiple
    // of 64 and would not move the entry; 256 + 16 = 272 moves it by 16.
    return std::size_t((address + options + (options >> 4)) % RXRegexCache::kLookasideEntries);
}

// ----- The cache -----

RXRegexCache& RXRegexCache::shared() {
    // Never destroyed: operations may run while static objects are torn down. A memory
    // warning empties it from the moment it holds anything.
    static RXRegexCache* cache = [] {
        auto* made = new RXRegexCache();
        RXLowMemoryWarningObserver::registerOnce();
        return made;
    }();
    return *cache;
}

// In 0x0137 the rows of ways 0 to 3 are 7, 3, 1 and 0, so a new set fills way 3 first, then 2, 1
// and 0.
RXRegexCache::RXRegexCache() { cachedRegexCacheSets_.fill(0x0137); }

RXRegexCache::~RXRegexCache() {
    // flushCaches stops the process unless the lock is held, even here.
    std::lock_guard guard(cacheSpinLock_);
    flushCaches();
}

std::size_t RXRegexCache::setIndex(const std::string& regex, RXRegexOptions options) {
    // getCachedRegex computes the same formula from a hash it already has. The two must agree, or
    // contains would look in the wrong set.
    return std::size_t((rx_hash(regex) ^ std::uint64_t(options)) % kSets);
}

// Leaves recency, lookaside table and counts alone, so asking does not change which way is
// replaced next.
bool RXRegexCache::contains(const std::string& regex, RXRegexOptions options) {
    RXCacheLockScope locked(*this);
    const std::size_t set = setIndex(regex, options);
    bool found = false;
    for (std::size_t way = 0; way < kWays && !found; ++way) {
        const RXCachedRegex& slot = cachedRegexes_[set * kWays + way];
        found = slot.icu_regex && slot.options == options && slot.regexString == regex;
    }
    locked.unlock();
    return found;
}

std::size_t RXRegexCache::lookasideSlot(const std::string& regex, RXRegexOptions options) {
    RXCacheLockScope locked(*this);
    // The entry depends on the address of `regex`, so the caller must pass the very object used in
    // the lookup. Entries start at 0, so 0 may also mean that nothing was recorded.
    const std::size_t slot = lookasideIndex_[rx_lookasideEntry(&regex, options)];
    locked.unlock();
    return slot;
}

std::size_t RXRegexCache::scratchBytes() {
    RXCacheLockScope locked(*this);
    std::size_t bytes = 0;
    for (const RXScratchSlot& slot : scratchSlots_) bytes += slot.bytes();
    locked.unlock();
    return bytes;
}

RXLookupCounts RXRegexCache::lookupCounts() {
    RXCacheLockScope locked(*this);
    const RXLookupCounts counts = counts_;
    locked.unlock();
    return counts;
}

void RXRegexCache::releaseScratchSlots() {
    for (RXScratchSlot& slot : scratchSlots_) slot.release();
}

void rx_detachSubject(RXCachedRegex& slot) {
    if (slot.icu_regex) {
        // ICU must hold no pointer into text that may be released.
        UErrorCode status = U_ZERO_ERROR;
        uregex_setText(slot.icu_regex, reinterpret_cast<const UChar*>(kEmptyText), 0, &status);
    }
    slot.buffer.reset();
    // With no range set, the next setCachedRegexToString cannot take its same-range shortcut and
    // has to hand ICU the text again.
    slot.setToRange = slot.lastFindRange = slot.lastMatchRange = RXRange::none();
    slot.setToNeedsConversion = false;
    slot.setToUniChar = nullptr;
    slot.setToHash = 0;
    slot.setToLength = 0;
}

void rx_releaseSubjectBuffer(RXSubjectBufferPtr& buffer) { buffer.reset(); }

// Empties a slot for reuse. The subject is detached while the ICU object is still open, and
// lastCachedRegex_ is cleared if it names this slot, so the shortcut cannot return an emptied one.
// A null icu_regex is what lookups take as an empty slot.
void RXRegexCache::resetCachedRegex(RXCachedRegex& slot) {
    rx_detachSubject(slot);
    if (lastCachedRegex_ == &slot) lastCachedRegex_ = nullptr;
    if (slot.icu_regex) uregex_close(slot.icu_regex);
    slot.icu_regex = nullptr;
    slot.captureCount = -1;
    slot.regexString.reset();
    slot.regexHash = 0;
    slot.options = 0;
}

bool RXRegexCache::compile(RXCachedRegex& slot, const std::string& regex, std::uint64_t hash, RXRegexOptions options,
                           NSError* error, RXPendingProblem& pending) {
    // The evicted pattern is gone from here on, even if the new one does not compile.
    resetCachedRegex(slot);
    // The key is stored before the expression exists; that is harmless because lookups also
    // require icu_regex.
    slot.regexString = regex;
    slot.regexHash = hash;
    slot.options = options;
    const std::size_t units = rx_utf16Length(regex);
    if (units >= std::size_t(INT_MAX)) {
        pending.exception(NSRangeException, "Regex string length exceeds INT_MAX");
        return false;
    }
    // The UTF-16 copy: on the stack for a usual pattern, in scratch slot 0 for a long one.
    // ICU keeps a copy of its own.
    char16_t onStack[kStackPatternUnits];
    // Both cases leave room for a terminator: up to 65535 units fit the stack array, and 65536
    // units ask for 65537, or 131074 bytes.
    const std::size_t capacity = units < kStackPatternUnits ? kStackPatternUnits : units + 1;
    char16_t* text = units < kStackPatternUnits
                         ? onStack
                         : static_cast<char16_t*>(scratchSlots_[RXRangesScratchSlot].resize(capacity * sizeof(char16_t)));
    if (!text) return false;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text), int32_t(capacity), &length,
                         regex.data(), int32_t(regex.size()), 0xFFFD, nullptr, &status);
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    UParseError parseError{};
    // -1 stands in the error if the conversion fails and uregex_open never runs.
    parseError.line = -1;
    parseError.offset = -1;
    if (U_SUCCESS(status))
        slot.icu_regex = uregex_open(reinterpret_cast<const UChar*>(text), length, options, &parseError, &status);
    if (slot.icu_regex && U_SUCCESS(status)) slot.captureCount = uregex_groupCount(slot.icu_regex, &status);
    if (units >= kStackPatternUnits) scratchSlots_[RXRangesScratchSlot].release();
    // Also reached when the pattern compiled but its group count could not be read; the reset then
    // closes the opened expression.
    if (U_FAILURE(status)) {
        resetCachedRegex(slot);
        lastCachedRegex_ = nullptr;
        if (error) {
            RXErrorContext context;
            context.regex = regex;
            context.options = options;
            context.parseError = &parseError;
            context.status = status;
            *error = rx_makeError(context, "There was an error compiling the regular expression.");
        }
        return false;
    }
    return slot.icu_regex != nullptr;
}

// Every lookup that finds or compiles a slot, other than a repeat of the last one, ends here, so
// last slot, lookaside entry and recency change together. Slot 22 is way 2 of set 5; the highest
// slot number, 51, fits the table's byte.
RXCachedRegex* RXRegexCache::hit(std::size_t slotNumber, std::size_t lookasideEntry) {
    RXCachedRegex* slot = &cachedRegexes_[slotNumber];
    lastCachedRegex_ = slot;
    lookasideIndex_[lookasideEntry] = std::uint8_t(slotNumber);
    const std::size_t set = slotNumber / kWays;
    cachedRegexCacheSets_[set] = rx_touchWay(cachedRegexCacheSets_[set], slotNumber % kWays);
    return slot;
}

RXCachedRegex* RXRegexCache::getCachedRegex(const std::string& regex, RXRegexOptions options, NSError* error,
                                            RXPendingProblem& pending) {
    if (pending.isSet()) return nullptr;
    // The same pattern again. A string object may have changed since (it is not an immutable
    // object of its own): its text is compared, never only its address.
    if (RXCachedRegex* last = lastCachedRegex_;
        last && last->icu_regex && last->options == options && last->regexString == regex) {
        // Recency needs no update: hit made this way the newest of its set, and a later hit on
        // another slot would have replaced lastCachedRegex_.
        ++counts_.lastUsed;
        return last;
    }
    lastCachedRegex_ = nullptr;

    const std::size_t entry = rx_lookasideEntry(&regex, options);
    // The hint may be stale or still the initial 0, but hit writes only valid slot numbers, so it
    // can index the array before the slot is checked.
    const std::size_t hinted = lookasideIndex_[entry];
    if (const RXCachedRegex& slot = cachedRegexes_[hinted];
        slot.icu_regex && slot.options == options && slot.regexString == regex) {
        ++counts_.lookaside;
        return hit(hinted, entry);
    }

    // Hashing reads the whole pattern, so it waits until both shortcuts have failed.
    const std::uint64_t hash = rx_hash(regex);
    const std::size_t set = std::size_t((hash ^ std::uint64_t(options)) % kSets);
    for (std::size_t way = kWays; way-- > 0;) {
        const RXCachedRegex& slot = cachedRegexes_[set * kWays + way];
        if (slot.regexHash == hash && slot.icu_regex && slot.options == options && slot.regexString == regex) {
            ++counts_.setScan;
            return hit(set * kWays + way, entry);
        }
    }

    // Recency changes only in hit, after a successful compile. A way emptied by a failed compile
    // therefore stays the oldest and is the next one filled.
    const std::size_t way = rx_leastRecentlyUsed(cachedRegexCacheSets_[set]);
    if (!compile(cachedRegexes_[set * kWays + way], regex, hash, options, error, pending)) return nullptr;
    ++counts_.compiled;
    return hit(set * kWays + way, entry);
}

RXCachedRegex* RXRegexCache::getCachedRegexSetToString(const std::string& regex, RXRegexOptions options,
                                                       const std::string& subject, std::int64_t& subjectLength,
                                                       RXRange& range, NSError* error, RXPendingProblem& pending,
                                                       UErrorCode& status) {
    RXCachedRegex* slot = getCachedRegex(regex, options, error, pending);
    // Runs even without a slot, so that the subject's length and any range problem are still
    // reported for a pattern that did not compile.
    RXSubjectBufferPtr buffer = subjectBuffer(subject, slot);
    subjectLength = buffer->length;
    const auto length = std::uint64_t(subjectLength);
    if (range.length == RXRange::WholeLength) range.length = length;
    // Subtracting avoids the overflow that location + length could cause. With 10 units, {4, 6}
    // passes because 6 is not above 10 - 4, and {10, 0} is allowed. A whole length at location 3
    // became 10, which is above 7, and is out of bounds.
    if (range.location > length || range.length > length - std::min(range.location, length)) {
        pending.exception(NSRangeException, "Range or index out of bounds.");
        return nullptr;
    }
    if (length >= std::uint64_t(INT_MAX)) {
        pending.exception(NSRangeException, "String length exceeds INT_MAX.");
        return nullptr;
    }
    if (!slot || !setCachedRegexToString(*slot, std::move(buffer), range, status, pending)) return nullptr;
    return slot;
}

RXSubjectBufferPtr RXRegexCache::subjectBuffer(const std::string& subject, const RXCachedRegex* slot) {
    const std::uint64_t hash = rx_hash(subject);
    // The slot's buffer may already have been dropped from its pool; its reference saves a new
    // conversion. The pool's recency is left as it is.
    if (slot && slot->buffer && slot->buffer->hash == hash && slot->buffer->string == subject) return slot->buffer;
    // Separate pools keep a few long subjects from pushing out the short ones.
    Pool& pool = std::int64_t(rx_utf16Length(subject)) <= kFixedBufferLimit ? lruFixedBuffer_ : lruDynamicBuffer_;
    for (std::size_t w = kWays; w-- > 0;) {
        const RXSubjectBufferPtr& buffer = pool.buffers[w];
        if (buffer && buffer->hash == hash && buffer->string == subject) {
            pool.recency = rx_touchWay(pool.recency, w);
            return buffer;
        }
    }
    // Filled completely before it enters the pool, where it is only reachable as const.
    auto made = std::make_shared<RXSubjectBuffer>();
    made->string = subject;
    made->hash = hash;
    made->uniChar = rx_utf16(subject);
    made->length = std::int64_t(made->uniChar.size());
    const std::size_t way = rx_leastRecentlyUsed(pool.recency);
    // Slots and running operations that still read the old text keep it alive.
    rx_releaseSubjectBuffer(pool.buffers[way]);
    pool.buffers[way] = made;
    pool.recency = rx_touchWay(pool.recency, way);
    return made;
}

bool RXRegexCache::setCachedRegexToString(RXCachedRegex& slot, RXSubjectBufferPtr buffer, RXRange range,
                                          UErrorCode& status, RXPendingProblem& pending) {
    // Compares buffers, not texts. Another buffer means another address for ICU, so the old text
    // is detached before its reference is replaced.
    if (slot.buffer != buffer) {
        rx_detachSubject(slot);
        slot.buffer = std::move(buffer);
        slot.setToHash = slot.buffer->hash;
        slot.setToLength = slot.buffer->length;
        slot.setToNeedsConversion = true;
        slot.setToUniChar = slot.buffer->uniChar.empty() ? kEmptyText : slot.buffer->uniChar.data();
    }
    // The same range again: ICU's state, and with it the search memo, stays.
    if (slot.setToRange == range) return true;
    // ICU takes a 32-bit length, and the range must lie inside the buffer because a raw pointer is
    // handed over.
    if (slot.icu_regex && range.end() <= std::uint64_t(slot.setToLength) && range.length < (1ull << 31)) {
        slot.lastFindRange = slot.lastMatchRange = RXRange::none();
        slot.setToRange = range;
        // ICU sees only the range, as if it were the whole text: `^` can match at its start, and
        // the positions it reports count from range.location. rx_search adds that location back.
        uregex_setText(slot.icu_regex, reinterpret_cast<const UChar*>(slot.setToUniChar + range.location),
                       int32_t(range.length), &status);
        if (U_SUCCESS(status)) return true;
    }
    // setToRange already names the new range; detaching clears it, so a retry does not take it for
    // one that ICU accepted.
    rx_detachSubject(slot);
    // An ICU failure stays in `status` for the caller; the assertion covers only a range refused
    // here.
    if (!pending.isSet() && U_SUCCESS(status))
        pending.assertion("rx_setCachedRegexToString", __LINE__, "Failed to set up UTF16 buffer.");
    return false;
}

void RXRegexCache::flushCaches() {
    // The flag tells that the lock is held, not by which thread, so the caller has to hold it
    // itself.
    if (!cacheSpinLock_.isLocked()) rx_fatal(__LINE__, "rx_cacheSpinLock != (OSSpinLock)0");
    lastCachedRegex_ = nullptr;
    releaseScratchSlots();
    for (RXCachedRegex& slot : cachedRegexes_) resetCachedRegex(slot);
    for (RXSubjectBufferPtr& buffer : lruFixedBuffer_.buffers) rx_releaseSubjectBuffer(buffer);
    for (RXSubjectBufferPtr& buffer : lruDynamicBuffer_.buffers) rx_releaseSubjectBuffer(buffer);
}

void RXRegexCache::flushSubject(const std::string& subject) {
    // Hashed before locking, to keep the lock for less time.
    const std::uint64_t hash = rx_hash(subject);
    RXCacheLockScope locked(*this);
    for (RXCachedRegex& slot : cachedRegexes_) {
        // The compiled expression stays; only its subject is dropped.
        if (slot.buffer && slot.setToHash == hash && slot.buffer->string == subject) rx_detachSubject(slot);
    }
    for (Pool* pool : {&lruFixedBuffer_, &lruDynamicBuffer_}) {
        for (RXSubjectBufferPtr& buffer : pool->buffers) {
            if (buffer && buffer->hash == hash && buffer->string == subject) rx_releaseSubjectBuffer(buffer);
        }
    }
    locked.unlock();
}

bool rx_search(RXCachedRegex& slot, RXRange& searchRange, bool update, RXPendingProblem& pending, UErrorCode& status) {
    bool found = false;
    // An empty match must not be answered from the memo. With `x*` on "ab", the third match is
    // empty at 2 and leaves the range at {2, 0}, the same range it was searched with; the memo
    // would return that match forever, while another uregex_findNext reports the end.
    const bool emptyMatchAtPosition = slot.lastMatchRange.length == 0 && slot.lastMatchRange.found();
    if (searchRange == slot.lastFindRange && !emptyMatchAtPosition) {
        found = slot.lastMatchRange.found();
    } else {
        if (pending.isSet()) return false;
        // May wrap when the search starts before the slot's range; the test below rejects that
        // case before the value is used.
        const std::uint64_t findLocation = searchRange.location - slot.setToRange.location;
        if (searchRange.location < slot.setToRange.location || searchRange.end() > slot.setToRange.end() ||
            findLocation >= std::uint64_t(INT_MAX)) {
            pending.assertion("rx_search", __LINE__, "Invalid parameter not satisfying: searchRange inside setToRange");
            return false;
        }
        bool continues = false;
        // A search that starts where the last match left off goes on with uregex_findNext, which
        // keeps ICU's state and steps past an empty match. uregex_find would start afresh and
        // could find the same empty match again. The step of one unit must mirror the one `update`
        // makes below.
        if (slot.lastMatchRange.found()) {
            std::uint64_t next = slot.lastMatchRange.end();
            if (slot.lastMatchRange.length == 0 && next < slot.setToRange.end()) ++next;
            continues = searchRange.location == next;
        }
        slot.lastFindRange = searchRange;
        const bool matched = continues ? uregex_findNext(slot.icu_regex, &status)
                                       : uregex_find(slot.icu_regex, int32_t(findLocation), &status);
        slot.lastMatchRange = RXRange::none();
        if (matched && U_SUCCESS(status)) {
            // ICU's positions count from the slot's range: with that range at 5, a match from 2 to
            // 4 is stored as {7, 2}.
            const int32_t start = uregex_start(slot.icu_regex, 0, &status);
            if (U_SUCCESS(status) && start != -1) {
                const int32_t end = uregex_end(slot.icu_regex, 0, &status);
                if (U_SUCCESS(status))
                    slot.lastMatchRange = {slot.setToRange.location + std::uint64_t(start), std::uint64_t(end - start)};
            }
        }
        found = U_SUCCESS(status) && slot.lastMatchRange.found();
    }
    if (found) {
        const RXRange match = slot.lastMatchRange;
        // ICU searches to the end of the slot's range, not of searchRange, so a match may lie
        // beyond a shorter searchRange. That is made pending as an assertion, not answered as "no
        // match".
        if (match.location < searchRange.location || match.end() > searchRange.end()) {
            pending.assertion("rx_search", __LINE__, "Invalid parameter not satisfying: match inside searchRange");
            return false;
        }
        if (update) {
            std::uint64_t next = match.end();
            if (match.length == 0 && next < slot.setToRange.end()) ++next;
            // An empty match at the end of a searchRange shorter than the slot's range would step
            // one unit too far, and the unsigned length below would wrap. Otherwise a match {2, 3}
            // in {0, 10} leaves {5, 5}.
            if (next > searchRange.end()) next = searchRange.end();
            searchRange = {next, searchRange.length - (next - searchRange.location)};
        }
        return true;
    }
    // Failures are not remembered: the same range asked again runs a fresh uregex_find.
    slot.lastFindRange = slot.lastMatchRange = RXRange::none();
    // Leaves an empty range at the end, so nothing remains for a caller that goes on with it.
    if (update) searchRange = {searchRange.end(), 0};
    return false;
}
