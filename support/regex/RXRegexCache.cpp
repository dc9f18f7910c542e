#include "support/regex/RXRegexCache.h"

#include <climits>

#include <unicode/ustring.h>

#include "support/regex/RXLowMemoryWarningObserver.h"

namespace {

constexpr std::size_t kShortSubjectLimit = 2047;
const char16_t kEmptyText[1] = {0};

}  // namespace

std::uint16_t rx_touchWay(std::uint16_t word, std::size_t way) {
    return std::uint16_t((word | (0xFu << (4 * way))) & ~(0x1111u << (3 - way)));
}

std::size_t rx_leastRecentlyUsed(std::uint16_t word) {
    for (std::size_t way = RXRegexCache::kWays; way-- > 0;) {
        if (((word >> (4 * way)) & 0xF) == 0) return way;
    }
    // A well-formed word always has one row at 0.
    std::abort();
}

std::uint64_t rx_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::u16string rx_utf16(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length, text.data(),
                         int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    out.resize(U_SUCCESS(status) ? std::size_t(length) : 0);
    return out;
}

std::string rx_utf8(const char16_t* units, std::size_t length) {
    if (length == 0) return {};
    std::string out(length * 3, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &written, reinterpret_cast<const UChar*>(units),
                       int32_t(length), 0xFFFD, nullptr, &status);
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    out.resize(U_SUCCESS(status) ? std::size_t(written) : 0);
    return out;
}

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

RXRegexCache::RXRegexCache() { recency_.fill(0x0137); }

RXRegexCache::~RXRegexCache() {
    std::lock_guard guard(mutex_);
    flushCaches();
}

std::size_t RXRegexCache::setIndex(const std::string& regex, RXRegexOptions options) {
    return std::size_t((rx_hash(regex) ^ std::uint64_t(options)) % kSets);
}

bool RXRegexCache::contains(const std::string& regex, RXRegexOptions options) {
    std::lock_guard guard(mutex_);
    const std::size_t set = setIndex(regex, options);
    for (std::size_t way = 0; way < kWays; ++way) {
        const RXCachedRegex& slot = slots_[set * kWays + way];
        if (slot.icu_regex && slot.options == options && slot.regexString == regex) return true;
    }
    return false;
}

void rx_detachSubject(RXCachedRegex& slot) {
    if (slot.icu_regex) {
        // ICU must hold no pointer into text that may be released.
        UErrorCode status = U_ZERO_ERROR;
        uregex_setText(slot.icu_regex, reinterpret_cast<const UChar*>(kEmptyText), 0, &status);
    }
    slot.setTo.reset();
    slot.setToRange = slot.lastFindRange = slot.lastMatchRange = RXRange::none();
}

void RXRegexCache::resetCachedRegex(RXCachedRegex& slot) {
    rx_detachSubject(slot);
    if (last_ == &slot) last_ = nullptr;
    if (slot.icu_regex) uregex_close(slot.icu_regex);
    slot.icu_regex = nullptr;
    slot.captureCount = -1;
    slot.regexString.reset();
    slot.regexHash = 0;
    slot.options = 0;
}

bool RXRegexCache::compile(RXCachedRegex& slot, const std::string& regex, std::uint64_t hash, RXRegexOptions options,
                           NSError* error, RXPendingProblem& pending) {
    resetCachedRegex(slot);
    slot.regexString = regex;
    slot.regexHash = hash;
    slot.options = options;
    const std::u16string pattern = rx_utf16(regex);
    if (pattern.size() >= std::size_t(INT_MAX)) {
        pending.exception(NSRangeException, "Regex string length exceeds INT_MAX");
        return false;
    }
    UParseError parseError{};
    parseError.line = -1;
    parseError.offset = -1;
    UErrorCode status = U_ZERO_ERROR;
    slot.icu_regex = uregex_open(reinterpret_cast<const UChar*>(pattern.data()), int32_t(pattern.size()), options,
                                 &parseError, &status);
    if (slot.icu_regex && U_SUCCESS(status)) slot.captureCount = uregex_groupCount(slot.icu_regex, &status);
    if (U_FAILURE(status)) {
        if (slot.icu_regex) uregex_close(slot.icu_regex);
        slot.icu_regex = nullptr;
        resetCachedRegex(slot);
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
    return true;
}

RXCachedRegex* RXRegexCache::getCachedRegex(const std::string& regex, RXRegexOptions options, NSError* error,
                                            RXPendingProblem& pending) {
    if (pending.isSet()) return nullptr;
    if (last_ && last_->icu_regex && last_->options == options && last_->regexString == regex) return last_;
    last_ = nullptr;

    const std::uint64_t hash = rx_hash(regex);
    const std::size_t set = std::size_t((hash ^ std::uint64_t(options)) % kSets);
    std::size_t way = kWays;
    for (std::size_t w = kWays; w-- > 0;) {
        const RXCachedRegex& slot = slots_[set * kWays + w];
        if (slot.icu_regex && slot.regexHash == hash && slot.options == options && slot.regexString == regex) {
            way = w;
            break;
        }
    }
    if (way == kWays) {
        way = rx_leastRecentlyUsed(recency_[set]);
        if (!compile(slots_[set * kWays + way], regex, hash, options, error, pending)) return nullptr;
    }
    RXCachedRegex* slot = &slots_[set * kWays + way];
    recency_[set] = rx_touchWay(recency_[set], way);
    last_ = slot;
    return slot;
}

RXSubjectTextPtr RXRegexCache::subjectText(const std::string& subject, const RXCachedRegex* slot) {
    const std::uint64_t hash = rx_hash(subject);
    if (slot && slot->setTo && slot->setTo->hash == hash && slot->setTo->string == subject) return slot->setTo;
    Pool& pool = subject.size() <= kShortSubjectLimit ? shortSubjects_ : longSubjects_;
    for (std::size_t w = kWays; w-- > 0;) {
        const RXSubjectTextPtr& buffer = pool.buffers[w];
        if (buffer && buffer->hash == hash && buffer->string == subject) {
            pool.recency = rx_touchWay(pool.recency, w);
            return buffer;
        }
    }
    auto text = std::make_shared<RXSubjectText>();
    text->string = subject;
    text->hash = hash;
    text->uniChar = rx_utf16(subject);
    const std::size_t way = rx_leastRecentlyUsed(pool.recency);
    // Slots and running operations that still read the old text keep it alive.
    pool.buffers[way] = text;
    pool.recency = rx_touchWay(pool.recency, way);
    return text;
}

bool RXRegexCache::setToString(RXCachedRegex& slot, RXSubjectTextPtr text, RXRange range, UErrorCode& status,
                               RXPendingProblem& pending) {
    if (slot.setTo != text) {
        rx_detachSubject(slot);
        slot.setTo = std::move(text);
    }
    if (slot.setToRange == range) return true;
    if (slot.icu_regex && range.end() <= std::uint64_t(slot.setToLength()) && range.length < (1ull << 31)) {
        slot.lastFindRange = slot.lastMatchRange = RXRange::none();
        slot.setToRange = range;
        const char16_t* units = slot.setTo->uniChar.empty() ? kEmptyText : slot.setTo->uniChar.data() + range.location;
        uregex_setText(slot.icu_regex, reinterpret_cast<const UChar*>(units), int32_t(range.length), &status);
        if (U_SUCCESS(status)) return true;
    }
    rx_detachSubject(slot);
    if (!pending.isSet() && U_SUCCESS(status)) pending.assertion("rx_setCachedRegexToString", __LINE__, "Failed to set up UTF16 buffer.");
    return false;
}

void RXRegexCache::flushCaches() {
    last_ = nullptr;
    for (RXCachedRegex& slot : slots_) resetCachedRegex(slot);
    shortSubjects_.buffers.fill(nullptr);
    longSubjects_.buffers.fill(nullptr);
}

void RXRegexCache::flushSubject(const std::string& subject) {
    const std::uint64_t hash = rx_hash(subject);
    std::lock_guard guard(mutex_);
    for (RXCachedRegex& slot : slots_) {
        if (slot.setTo && slot.setTo->hash == hash && slot.setTo->string == subject) rx_detachSubject(slot);
    }
    for (Pool* pool : {&shortSubjects_, &longSubjects_}) {
        for (RXSubjectTextPtr& buffer : pool->buffers) {
            if (buffer && buffer->hash == hash && buffer->string == subject) buffer.reset();
        }
    }
}

bool rx_search(RXCachedRegex& slot, RXRange& searchRange, bool update, RXPendingProblem& pending, UErrorCode& status) {
    bool found = false;
    const bool emptyMatchAtPosition = slot.lastMatchRange.length == 0 && slot.lastMatchRange.found();
    if (searchRange == slot.lastFindRange && !emptyMatchAtPosition) {
        found = slot.lastMatchRange.found();
    } else {
        if (pending.isSet()) return false;
        const std::uint64_t findLocation = searchRange.location - slot.setToRange.location;
        if (searchRange.location < slot.setToRange.location || searchRange.end() > slot.setToRange.end() ||
            findLocation >= std::uint64_t(INT_MAX)) {
            pending.assertion("rx_search", __LINE__, "Invalid parameter not satisfying: searchRange inside setToRange");
            return false;
        }
        bool continues = false;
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
        if (match.location < searchRange.location || match.end() > searchRange.end()) {
            pending.assertion("rx_search", __LINE__, "Invalid parameter not satisfying: match inside searchRange");
            return false;
        }
        if (update) {
            std::uint64_t next = match.end();
            if (match.length == 0 && next < slot.setToRange.end()) ++next;
            if (next > searchRange.end()) next = searchRange.end();
            searchRange = {next, searchRange.length - (next - searchRange.location)};
        }
        return true;
    }
    slot.lastFindRange = slot.lastMatchRange = RXRange::none();
    if (update) searchRange = {searchRange.end(), 0};
    return false;
}
