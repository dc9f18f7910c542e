#include "support/regex/RXRegexDriver.h"

#include <climits>
#include <cstdio>

namespace {

RXRange captureRange(const RXCachedRegex& slot, std::int64_t group, UErrorCode& status) {
    const int32_t start = uregex_start(slot.icu_regex, int32_t(group), &status);
    if (U_FAILURE(status) || start == -1) return RXRange::none();
    const int32_t end = uregex_end(slot.icu_regex, int32_t(group), &status);
    if (U_FAILURE(status)) return RXRange::none();
    return {slot.setToRange.location + std::uint64_t(start), std::uint64_t(end - start)};
}

std::vector<std::string> makeStrings(const RXCachedRegex& slot, const std::vector<RXRange>& ranges) {
    std::vector<std::string> strings;
    strings.reserve(ranges.size());
    for (const RXRange& range : ranges) strings.push_back(rx_substring(*slot.setTo, range));
    return strings;
}

// Replaces every match of the attached range by the template; answers the units written.
std::size_t replaceAll(RXCachedRegex& slot, const std::u16string& replacement, std::vector<char16_t>& work,
                       std::int64_t& count, std::int64_t& need, UErrorCode& status) {
    slot.lastFindRange = slot.lastMatchRange = RXRange::none();
    count = 0;
    need = 0;
    uregex_reset(slot.icu_regex, 0, &status);
    if (slot.setToRange.length == 0 && status == U_INDEX_OUTOFBOUNDS_ERROR) status = U_ZERO_ERROR;
    UChar* destination = reinterpret_cast<UChar*>(work.data());
    int32_t capacity = int32_t(work.size());
    bool overflow = false;
    const auto* templateText = reinterpret_cast<const UChar*>(replacement.data());
    const auto templateLength = int32_t(replacement.size());
    if (U_SUCCESS(status) && uregex_findNext(slot.icu_regex, &status)) {
        do {
            need += uregex_appendReplacement(slot.icu_regex, templateText, templateLength, &destination, &capacity, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR, overflow = true;
            ++count;
        } while (U_SUCCESS(status) && uregex_findNext(slot.icu_regex, &status));
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR, overflow = true;
    if (U_SUCCESS(status)) {
        need += uregex_appendTail(slot.icu_regex, &destination, &capacity, &status);
        if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
        if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR, overflow = true;
    }
    if (overflow && U_SUCCESS(status)) status = U_BUFFER_OVERFLOW_ERROR;
    return work.size() - std::size_t(capacity);
}

std::optional<std::string> replaceString(RXCachedRegex& slot, const std::string& replacement, std::int64_t& count,
                                         RXPendingProblem& pending, UErrorCode& status) {
    count = -1;
    const std::u16string templateText = rx_utf16(replacement);
    const std::uint64_t L = std::uint64_t(slot.setToLength());
    const std::uint64_t T = templateText.size();
    if (T > 2147483646ull || 2 * T + L / 2 >= 2147483647ull) {
        pending.exception(NSRangeException, "Replacement string length exceeds INT_MAX.");
        return std::nullopt;
    }
    std::vector<char16_t> work(L + L / 2 + 2 * T + 16);
    std::int64_t need = 0;
    std::size_t written = replaceAll(slot, templateText, work, count, need, status);
    if (need + 4 >= 2147483647) {
        pending.exception(NSInternalInconsistencyException, "Replaced string length exceeds INT_MAX.");
        count = -1;
        return std::nullopt;
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        work.assign(std::size_t(need) + 8, u'\0');
        written = replaceAll(slot, templateText, work, count, need, status);
    }
    if (status != U_ZERO_ERROR) {
        count = -1;
        return std::nullopt;
    }
    return rx_utf8(work.data(), written);
}

// Puts ICU's time limit on a shared compiled pattern for one operation and takes it off again.
class TimeLimitScope {
public:
    TimeLimitScope(RXCachedRegex* slot, std::int32_t limit) : regex_(slot && limit > 0 ? slot->icu_regex : nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        if (regex_) uregex_setTimeLimit(regex_, limit, &status);
    }
    ~TimeLimitScope() {
        UErrorCode status = U_ZERO_ERROR;
        if (regex_) uregex_setTimeLimit(regex_, 0, &status);
    }
    TimeLimitScope(const TimeLimitScope&) = delete;
    TimeLimitScope& operator=(const TimeLimitScope&) = delete;

private:
    URegularExpression* regex_;
};

}  // namespace

std::string rx_substring(const RXSubjectText& text, RXRange range) {
    if (!range.found() || range.length == 0 || range.end() > text.uniChar.size()) return {};
    return rx_utf8(text.uniChar.data() + range.location, std::size_t(range.length));
}

bool rx_findRanges(RXCachedRegex& slot, std::uint32_t op, RXFindAll& findAll, RXPendingProblem& pending,
                   UErrorCode& status) {
    const std::uint32_t code = op & 0xF;
    const std::int64_t captures = slot.captureCount;
    if (!slot.icu_regex || !slot.setTo || !slot.setToRange.found() || findAll.capture < 0 ||
        findAll.capture > captures) {
        pending.assertion("rx_findRanges", __LINE__, "Invalid parameter not satisfying: slot and capture");
        return true;
    }
    if (code != RXSplitOp && (code < RXMatchedStringsOp || code > RXCaptureDictionariesOp)) {
        pending.assertion("rx_findRanges", __LINE__, "Unknown regexOp.");
        return true;
    }
    std::vector<RXRange>& ranges = findAll.ranges;
    RXRange search = findAll.findInRange;
    std::uint64_t previousEnd = findAll.findInRange.location;
    std::size_t keepCount = 0;
    if (findAll.matchLimit >= 1) {
        for (;;) {
            bool matched = rx_search(slot, search, true, pending, status);
            findAll.resumeRange = search;
            // A split passes over an empty match right where the previous separator ended.
            if (code == RXSplitOp && matched && slot.lastMatchRange.length == 0 &&
                slot.lastMatchRange.location == previousEnd) {
                matched = rx_search(slot, search, true, pending, status);
                findAll.resumeRange = search;
            }
            if (!matched || U_FAILURE(status)) break;
            const RXRange match = slot.lastMatchRange;
            const std::size_t roundStart = ranges.size();
            if (code == RXSplitOp) {
                ranges.push_back({previousEnd, match.location - previousEnd});
                for (std::int64_t i = 1; i <= captures; ++i) ranges.push_back(captureRange(slot, i, status));
            } else if (code == RXMatchedStringsOp) {
                ranges.push_back(findAll.capture == 0 ? match : captureRange(slot, findAll.capture, status));
            } else {
                ranges.push_back(match);
                for (std::int64_t i = 1; i <= captures; ++i) ranges.push_back(captureRange(slot, i, status));
            }
            if (U_FAILURE(status)) return true;
            if (ranges[roundStart].length != 0) keepCount = ranges.size();
            previousEnd = match.end();
            if (std::int64_t(ranges.size()) >= findAll.matchLimit) break;
        }
    }
    if (U_FAILURE(status) || pending.isSet()) return true;
    if (code == RXSplitOp) {
        const std::uint64_t tail = findAll.findInRange.end() - previousEnd;
        if (tail != 0) {
            ranges.push_back({previousEnd, tail});
            ++findAll.addedSplitRanges;
            keepCount = ranges.size();
        }
        // Trailing empty components, with the captures of their separators, are dropped.
        ranges.resize(keepCount);
    }
    return false;
}

RXRegexResult rx_performRegexOp(const RXRegexRequest& request) {
    const std::uint32_t code = request.op & 0xF;
    if (request.error) *request.error = NSError();
    if (!request.regex) rx_raise(request.caller, NSInvalidArgumentException, "The regular expression argument is NULL.");
    if (!request.subject) rx_raise(request.caller, NSInternalInconsistencyException, "The match string argument is NULL.");
    if (code == RXReplaceAllOp && !request.replacement)
        rx_raise(request.caller, NSInvalidArgumentException, "The replacement string argument is NULL.");

    RXRegexResult result;
    RXPendingProblem pending;
    UErrorCode status = U_ZERO_ERROR;
    RXRange range = request.range;
    RXSubjectTextPtr subject;
    {
        RXRegexCache& cache = RXRegexCache::shared();
        std::lock_guard guard(cache.lock());
        RXCachedRegex* slot = cache.getCachedRegex(*request.regex, request.options, request.error, pending);
        // The compiled pattern is shared: its limit lasts only as long as this operation.
        const TimeLimitScope timeLimit(slot, request.timeLimit);
        subject = cache.subjectText(*request.subject, slot);
        const std::uint64_t length = subject->uniChar.size();
        if (range.length == RXRange::WholeLength) range.length = length;
        result.resolvedRange = range;
        if (range.location > length || range.length > length - std::min(range.location, length)) {
            pending.exception(NSRangeException, "Range or index out of bounds.");
        } else if (length >= std::uint64_t(INT_MAX)) {
            pending.exception(NSRangeException, "String length exceeds INT_MAX.");
        } else if (slot) {
            cache.setToString(*slot, subject, range, status, pending);
        }
        if (slot && !pending.isSet() && (code == RXMatchRangeOp || code == RXMatchedStringsOp) &&
            (request.capture < 0 || request.capture > slot->captureCount)) {
            pending.exception(NSInvalidArgumentException, "The capture argument is not valid.");
        }
        if (slot && !pending.isSet() && (code == RXCaptureDictionaryOp || code == RXCaptureDictionariesOp)) {
            const std::size_t keyCount = request.keysAndCaptures.size();
            for (std::size_t i = 0; i < keyCount; ++i) {
                const auto& [key, capture] = request.keysAndCaptures[i];
                if (capture < 0 || capture > slot->captureCount) {
                    char message[256];
                    std::snprintf(message, sizeof message,
                                  "The capture argument %d (capture %zu of %zu) for key '%s' is not valid.", int(capture),
                                  i + 1, keyCount, key.c_str());
                    pending.exception(NSInvalidArgumentException, message);
                    break;
                }
            }
        }
        if (slot && U_SUCCESS(status) && !pending.isSet()) {
            const std::int64_t captures = slot->captureCount;
            if (code == RXMatchRangeOp) {
                RXRange search = range;
                if (rx_search(*slot, search, false, pending, status)) {
                    result.range = request.capture == 0 ? slot->lastMatchRange
                                                        : captureRange(*slot, request.capture, status);
                    if (U_FAILURE(status)) result.range = RXRange::none();
                    if (request.wantMatchedString && result.range.found())
                        result.strings.push_back(rx_substring(*slot->setTo, result.range));
                }
                result.present = true;
            } else if (code == RXReplaceAllOp) {
                auto replaced = replaceString(*slot, *request.replacement, result.replacedCount, pending, status);
                if (replaced) {
                    result.replaced = std::move(*replaced);
                    result.present = true;
                }
            } else {
                RXFindAll findAll;
                findAll.findInRange = findAll.resumeRange = range;
                findAll.matchLimit = (code == RXCapturesArrayOp || code == RXCaptureDictionaryOp) ? 1 : findAll.matchLimit;
                findAll.capture = request.capture;
                if (!rx_findRanges(*slot, request.op, findAll, pending, status)) {
                    result.present = true;
                    const std::vector<RXRange>& ranges = findAll.ranges;
                    const std::size_t perMatch = std::size_t(captures) + 1;
                    if (code == RXCaptureDictionaryOp || code == RXCaptureDictionariesOp) {
                        const std::size_t matches = ranges.size() / perMatch;
                        for (std::size_t m = 0; m < matches; ++m) {
                            Dictionary dictionary;
                            for (const auto& [key, capture] : request.keysAndCaptures) {
                                const RXRange captured = ranges[m * perMatch + std::size_t(capture)];
                                // A capture that took no part leaves its key out.
                                if (!captured.found()) continue;
                                dictionary.set(key, Value(rx_substring(*slot->setTo, captured)));
                            }
                            if (code == RXCaptureDictionaryOp) {
                                result.dictionary = std::move(dictionary);
                                break;
                            }
                            result.dictionaries.push_back(std::move(dictionary));
                        }
                    } else if (request.op & RXGroupByMatchFlag) {
                        for (std::size_t m = 0; m + perMatch <= ranges.size(); m += perMatch) {
                            result.groups.push_back(makeStrings(
                                *slot, std::vector<RXRange>(ranges.begin() + std::ptrdiff_t(m),
                                                            ranges.begin() + std::ptrdiff_t(m + perMatch))));
                        }
                    } else {
                        result.strings = makeStrings(*slot, ranges);
                    }
                }
            }
        }
    }
    if (U_FAILURE(status) && !pending.isSet()) {
        const NSException icu = rx_makeICUException(*request.regex, request.options, status);
        pending.exception(RXICURegexException, icu.reason(), icu.userInfo());
    }
    pending.raiseIfSet(request.caller);

    if (status < U_ZERO_ERROR && request.error && (!result.present || code == RXMatchRangeOp) &&
        request.error->domain().empty()) {
        RXErrorContext context;
        context.flags = 1;
        if (code == RXReplaceAllOp) context.flags |= 2;
        context.regex = *request.regex;
        context.options = request.options;
        context.status = status;
        context.subject = *request.subject;
        context.range = range;
        if (request.replacement) context.replacement = *request.replacement;
        context.replacedCount = result.replacedCount;
        *request.error = rx_makeError(context, "The ICU library returned an unexpected error.");
    }
    return result;
}

std::int64_t rx_captureCountCore(const RXCaller& caller, const std::string& regex, RXRegexOptions options,
                                 NSError* error, bool* compiled) {
    if (error) *error = NSError();
    RXPendingProblem pending;
    std::int64_t count = -1;
    {
        RXRegexCache& cache = RXRegexCache::shared();
        std::lock_guard guard(cache.lock());
        if (RXCachedRegex* slot = cache.getCachedRegex(regex, options, error, pending)) count = slot->captureCount;
    }
    pending.raiseIfSet(caller);
    if (compiled) *compiled = count >= 0;
    return count;
}
