/*
 * Runs one regular expression request from argument checks to finished result, using a compiled
 * pattern that the shared cache lends out while its lock is held. The ranges reported by ICU are
 * first gathered as positions in the subject and only then turned into UTF-8 strings, groups or
 * dictionaries, so the result holds copies and outlives the lock. A replacement instead goes
 * through ICU's append calls into scratch memory. ICU failures travel in one status and other
 * problems in one pending object; later steps are skipped once either is set, and raising waits
 * until the lock is released.
 */
#include "support/regex/RXRegexDriver.h"

#include <climits>
#include <algorithm>
#include <cstdio>

#include <unicode/ustring.h>

namespace {

// ICU counts from the start of the attached text, so the attached location is added to get a
// position in the subject: attached at 10, a group from 2 to 5 becomes location 12, length 3. A
// start of -1 means the group took no part in the match and gives none(), which differs from a
// group that matched empty text and has a location with length 0.
RXRange captureRange(const RXCachedRegex& slot, std::int64_t group, UErrorCode& status) {
    const int32_t start = uregex_start(slot.icu_regex, int32_t(group), &status);
    if (U_FAILURE(status) || start == -1) return RXRange::none();
    const int32_t end = uregex_end(slot.icu_regex, int32_t(group), &status);
    if (U_FAILURE(status)) return RXRange::none();
    return {slot.setToRange.location + std::uint64_t(start), std::uint64_t(end - start)};
}

// Makes one string per range in the same order. A range that was not found still yields an empty
// string, so a capture keeps its index in the list.
std::vector<std::string> makeStrings(const RXCachedRegex& slot, std::span<const RXRange> ranges) {
    std::vector<std::string> strings;
    strings.reserve(ranges.size());
    for (const RXRange& range : ranges) strings.push_back(rx_substring(*slot.buffer, range));
    return strings;
}

// A span of UTF-16 units in a scratch slot.
struct ScratchText {
    // The memory belongs to the scratch slot; resizing that slot can leave this pointer stale.
    char16_t* units = nullptr;
    std::size_t size = 0;
};

// The UTF-16 form of the text in the slot; nothing when no memory is to be had.
std::optional<ScratchText> utf16Into(RXScratchSlot& slot, std::string_view text) {
    const std::size_t units = rx_utf16Length(text);
    auto* memory = static_cast<char16_t*>(slot.resize((units + 1) * sizeof(char16_t)));
    if (!memory) return std::nullopt;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(memory), int32_t(units + 1), &length, text.data(),
                         int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return ScratchText{memory, std::size_t(length)};
}

// Replaces every match of the attached range by the template; answers the units written.
std::size_t replaceAll(RXCachedRegex& slot, const ScratchText& replacement, const ScratchText& work,
                       std::int64_t& count, std::int64_t& need, UErrorCode& status) {
    // The loop below moves the pattern's find position without recording matches here, so the
    // remembered ranges are dropped.
    slot.lastFindRange = slot.lastMatchRange = RXRange::none();
    count = 0;
    need = 0;
    uregex_reset(slot.icu_regex, 0, &status);
    // Resetting to index 0 of an empty text may be reported as out of bounds; an empty text can
    // still match, so that one error is cleared.
    if (slot.setToRange.length == 0 && status == U_INDEX_OUTOFBOUNDS_ERROR) status = U_ZERO_ERROR;
    UChar* destination = reinterpret_cast<UChar*>(work.units);
    int32_t capacity = int32_t(work.size);
    bool overflow = false;
    const auto* templateText = reinterpret_cast<const UChar*>(replacement.units);
    const auto templateLength = int32_t(replacement.size);
    if (U_SUCCESS(status) && uregex_findNext(slot.icu_regex, &status)) {
        do {
            need += uregex_appendReplacement(slot.icu_regex, templateText, templateLength, &destination, &capacity, &status);
            // An overflow counts as a failure in ICU and would end the loop. Clearing it and
            // remembering it in the flag lets the remaining matches still be counted in need.
            if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR, overflow = true;
            ++count;
        } while (U_SUCCESS(status) && uregex_findNext(slot.icu_regex, &status));
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR, overflow = true;
    if (U_SUCCESS(status)) {
        need += uregex_appendTail(slot.icu_regex, &destination, &capacity, &status);
        // Text that exactly fills the buffer has no room for a terminator. The length is taken
        // from the capacity left, so the warning is harmless here, but the caller accepts nothing
        // except U_ZERO_ERROR.
        if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
        if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR, overflow = true;
    }
    // The overflow is reported only now, when need covers the tail as well.
    if (overflow && U_SUCCESS(status)) status = U_BUFFER_OVERFLOW_ERROR;
    return work.size - std::size_t(capacity);
}

// The work text, of `units` units, in scratch slot 0.
std::optional<ScratchText> workText(RXScratchSlot& slot, std::size_t units) {
    auto* memory = static_cast<char16_t*>(slot.resize(units * sizeof(char16_t)));
    if (!memory) return std::nullopt;
    return ScratchText{memory, units};
}

// The template in scratch slot 1, the replaced text in scratch slot 0.
std::optional<std::string> replaceString(RXRegexCache& cache, RXCachedRegex& slot, const std::string& replacement,
                                         std::int64_t& count, RXPendingProblem& pending, UErrorCode& status) {
    // The count stays at -1 until a pass has run, and the failing exits after a pass set it back,
    // so -1 means that no replacement was made.
    count = -1;
    const std::optional<ScratchText> templateText = utf16Into(cache.scratchSlot(RXStringsScratchSlot), replacement);
    if (!templateText) return std::nullopt;
    const std::uint64_t L = std::uint64_t(slot.setToLength);
    const std::uint64_t T = templateText->size;
    // The sums are made in 64 bits, so they can be compared with INT_MAX before ICU gets the
    // lengths as 32-bit values.
    if (T > 2147483646ull || 2 * T + L / 2 >= 2147483647ull) {
        pending.exception(NSRangeException, "Replacement string length exceeds INT_MAX.");
        return std::nullopt;
    }
    RXScratchSlot& workSlot = cache.scratchSlot(RXRangesScratchSlot);
    // A first guess that often spares the second pass: for a subject of 100 units and a template
    // of 10 it is 100 + 50 + 20 + 16 = 186 units.
    std::optional<ScratchText> work = workText(workSlot, L + L / 2 + 2 * T + 16);
    if (!work) return std::nullopt;
    std::int64_t need = 0;
    std::size_t written = replaceAll(slot, *templateText, *work, count, need, status);
    // This is tested before the overflow, so the second pass is not tried for a result that is too
    // long.
    if (need + 4 >= 2147483647) {
        pending.exception(NSInternalInconsistencyException, "Replaced string length exceeds INT_MAX.");
        count = -1;
        return std::nullopt;
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        // Only the work slot is resized; the template lives in the other slot and stays valid for
        // the second pass. That pass starts over from the first match, so what the first one wrote
        // need not survive.
        work = workText(workSlot, std::size_t(need) + 8);
        if (!work) {
            count = -1;
            return std::nullopt;
        }
        written = replaceAll(slot, *templateText, *work, count, need, status);
    }
    // A leftover warning also ends here without a result; rx_performRegexOp can then report it
    // through the caller's error object.
    if (status != U_ZERO_ERROR) {
        count = -1;
        return std::nullopt;
    }
    return rx_utf8(work->units, written);
}

// Puts ICU's time limit on a shared compiled pattern for one operation and takes it off again.
class TimeLimitScope {
public:
    // With no slot or no positive limit the pointer stays null, and neither end of the scope
    // touches the pattern. Each end uses its own status, because ICU calls do nothing when handed
    // a failed one: the limit must come off even after the operation has failed.
    TimeLimitScope(RXCachedRegex* slot, std::int32_t limit) : regex_(slot && limit > 0 ? slot->icu_regex : nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        if (regex_) uregex_setTimeLimit(regex_, limit, &status);
    }
    ~TimeLimitScope() {
        UErrorCode status = U_ZERO_ERROR;
        if (regex_) uregex_setTimeLimit(regex_, 0, &status);
    }
    // A copy would lift the limit when it is destroyed, while the first scope is still running.
    TimeLimitScope(const TimeLimitScope&) = delete;
    TimeLimitScope& operator=(const TimeLimitScope&) = delete;

private:
    URegularExpression* regex_;
};

}  // namespace

std::string rx_substring(const RXSubjectBuffer& buffer, RXRange range) {
    // A range that reaches past the end of the buffer gives an empty string instead of a read
    // beyond it.
    if (!range.found() || range.length == 0 || range.end() > buffer.uniChar.size()) return {};
    return rx_utf8(buffer.uniChar.data() + range.location, std::size_t(range.length));
}

// The new capacity lies midway between one and a half times the old one and the larger of that and
// the estimate, plus room for a further round. With capacity 2048, 2036 ranges found up to
// position 4073, 20000 units attached and no captures, growth gives 3072 and the estimate 20000 /
// (4074 / 2037) = 10000, so the result is (10000 + 3072) / 2 + 12 = 6548. The added ones keep the
// divisions away from zero.
bool rx_growFindRanges(RXFindAll& findAll, std::uint64_t lastEnd, std::int64_t setToLength, std::int64_t captureCount) {
    const std::int64_t grow = findAll.capacity + findAll.capacity / 2;
    const auto estimate = std::int64_t(float(setToLength) / (float(lastEnd + 1) / float(findAll.found + 1)));
    const std::int64_t capacity = 4 * captureCount + (std::max(grow, estimate) + grow) / 2 + 12;
    RXScratchSlot& slot = *findAll.rangesScratchBuffer;
    // This must be asked before the resize, which may change the slot's memory. Only a list still
    // on the stack is copied by hand; one already in the slot depends on resize to carry its
    // contents over.
    const bool fromStack = findAll.ranges != slot.memory();
    auto* ranges = static_cast<RXRange*>(slot.resize(std::size_t(capacity) * sizeof(RXRange)));
    if (!ranges) {
        // Capacity and size are cleared together, because rx_findRanges requires size to equal
        // capacity times the size of a range.
        findAll.capacity = 0;
        findAll.size = 0;
        findAll.ranges = nullptr;
        return false;
    }
    if (fromStack) std::copy_n(findAll.ranges, std::size_t(findAll.found), ranges);
    findAll.ranges = ranges;
    findAll.capacity = capacity;
    findAll.size = std::uint64_t(capacity) * sizeof(RXRange);
    return true;
}

// Each round searches once, stores the ranges of that match and moves previousEnd behind it. The
// list must arrive empty. On a true return the ranges may be incomplete and should not be used.
bool rx_findRanges(RXCachedRegex& slot, std::uint32_t op, RXFindAll& findAll, RXPendingProblem& pending,
                   UErrorCode& status) {
    const std::uint32_t code = op & 0xF;
    const std::int64_t captures = slot.captureCount;
    if (!slot.icu_regex || !slot.buffer || !slot.setToRange.found() || findAll.found != 0 ||
        findAll.addedSplitRanges != 0 || findAll.size != std::uint64_t(findAll.capacity) * sizeof(RXRange) ||
        findAll.capture < 0 || findAll.capture > captures) {
        pending.assertion("rx_findRanges", __LINE__, "Invalid parameter not satisfying: slot, list and capture");
        return true;
    }
    // Codes 2 and 3 are refused as well: replacing and finding a single range do not build a list.
    if (code != RXSplitOp && (code < RXMatchedStringsOp || code > RXCaptureDictionariesOp)) {
        pending.assertion("rx_findRanges", __LINE__, "Unknown regexOp.");
        return true;
    }
    // Writes without a bounds check; the room is made sure of before each round and again before
    // the tail.
    auto store = [&findAll](RXRange range) { findAll.ranges[findAll.found++] = range; };
    RXRange search = findAll.findInRange;
    // For a split this is where the current component begins; for growing the list it tells how
    // far the subject has been covered.
    std::uint64_t previousEnd = findAll.findInRange.location;
    std::int64_t keepCount = 0;
    if (findAll.matchLimit >= 1) {
        for (;;) {
            if (findAll.found > 0 && findAll.found >= findAll.capacity) break;
            // Room for one more match and its captures, with some to spare.
            if (findAll.found >= findAll.capacity - (4 * captures + 12) &&
                !rx_growFindRanges(findAll, previousEnd, slot.setToLength, captures))
                return true;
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
            // The stores below do not check their index, so a match outside the range or a list
            // without room stops here.
            if (match.location < findAll.findInRange.location || match.end() > findAll.findInRange.end() ||
                findAll.found + captures + 4 >= findAll.capacity - 2) {
                pending.assertion("rx_findRanges", __LINE__, "Invalid parameter not satisfying: match inside findInRange");
                return true;
            }
            const std::int64_t roundStart = findAll.found;
            if (code == RXSplitOp) {
                // The component is the text before the separator, and the separator's captures
                // follow it. Splitting "a,b" at "(,)" stores {0, 1} and {1, 1} here, and the tail
                // later adds {2, 1}.
                store({previousEnd, match.location - previousEnd});
                for (std::int64_t i = 1; i <= captures; ++i) store(captureRange(slot, i, status));
            } else if (code == RXMatchedStringsOp) {
                store(findAll.capture == 0 ? match : captureRange(slot, findAll.capture, status));
            } else {
                store(match);
                for (std::int64_t i = 1; i <= captures; ++i) store(captureRange(slot, i, status));
            }
            if (U_FAILURE(status)) return true;
            // Remembers the end of the last round whose first range has text. Only a split uses
            // it, to cut off what follows.
            if (findAll.ranges[roundStart].length != 0) keepCount = findAll.found;
            previousEnd = match.end();
            // The limit counts stored ranges, not matches, and is tested after a whole round. A
            // limit of 1 therefore gives the first match together with all its captures.
            if (findAll.found >= findAll.matchLimit) break;
        }
    }
    if (U_FAILURE(status) || pending.isSet()) return true;
    if (findAll.found >= findAll.capacity - 2) {
        pending.assertion("rx_findRanges", __LINE__, "Invalid parameter not satisfying: found < capacity - 2");
        return true;
    }
    if (code == RXSplitOp) {
        // With no match at all, the tail is the whole range and becomes the only component; for an
        // empty range nothing is stored.
        const std::uint64_t tail = findAll.findInRange.end() - previousEnd;
        if (tail != 0) {
            store({previousEnd, tail});
            ++findAll.addedSplitRanges;
            keepCount = findAll.found;
        }
        // Trailing empty components, with the captures of their separators, are dropped.
        findAll.found = keepCount;
    }
    return false;
}

bool rx_makeArray(const RXCachedRegex& slot, const RXFindAll& findAll, std::uint32_t op, RXRegexResult& result,
                  RXPendingProblem& pending) {
    const std::span<const RXRange> ranges = findAll.foundRanges();
    if (!(op & RXGroupByMatchFlag)) {
        result.strings = makeStrings(slot, ranges);
        return true;
    }
    // Each match holds its own range and then its captures, so 6 ranges with 2 captures make two
    // groups of 3. A list that does not divide evenly cannot be grouped and is refused.
    const std::size_t perMatch = std::size_t(slot.captureCount) + 1;
    if (ranges.size() % perMatch != 0) {
        pending.assertion("rx_makeArray", __LINE__, "Invalid parameter not satisfying: (found % (captureCount + 1)) == 0");
        return false;
    }
    result.groups.reserve(ranges.size() / perMatch);
    for (std::size_t m = 0; m < ranges.size(); m += perMatch) result.groups.push_back(makeStrings(slot, ranges.subspan(m, perMatch)));
    return true;
}

// Relies on the layout that rx_findRanges stores for these codes: the whole match at index 0 of
// each block, capture n at index n. With 2 captures, capture 2 of the second match is ranges[1 * 3
// + 2]. The capture numbers must already be checked, as performLocked does, since they are used as
// indexes here.
bool rx_makeDictionary(const RXCachedRegex& slot, const RXFindAll& findAll, std::uint32_t op,
                       const RXKeysAndCaptures& keysAndCaptures, RXRegexResult& result, RXPendingProblem& pending) {
    const std::span<const RXRange> ranges = findAll.foundRanges();
    const std::size_t perMatch = std::size_t(slot.captureCount) + 1;
    if (ranges.size() < perMatch) return false;
    const std::size_t matches = std::max<std::size_t>(ranges.size() / perMatch, 1);
    std::vector<Dictionary> made;
    made.reserve(matches);
    for (std::size_t m = 0; m < matches; ++m) {
        Dictionary dictionary;
        for (const auto& [key, capture] : keysAndCaptures) {
            // Each key takes the capture at its own position in this match.
            const RXRange captured = ranges[m * perMatch + std::size_t(capture)];
            // A capture that took no part leaves its key out.
            if (!captured.found()) continue;
            dictionary.set(key, Value(rx_substring(*slot.buffer, captured)));
        }
        made.push_back(std::move(dictionary));
    }
    if ((op & 0xF) == RXCaptureDictionariesOp) {
        result.dictionaries = std::move(made);
        return true;
    }
    // The single dictionary comes from a search limited to one match, so any other number means
    // the list was collected differently.
    if (made.size() != 1) {
        pending.assertion("rx_makeDictionary", __LINE__, "Invalid parameter not satisfying: dictionaryCount == 1");
        return false;
    }
    result.dictionary = std::move(made.front());
    return true;
}

// From "a" and the arguments 1, "b", 2 come the pairs (a, 1) and (b, 2); without the 2, "b" is
// dropped. No arguments give no pairs.
RXKeysAndCaptures rx_collectKeysAndCaptures(const std::string& firstKey, const RXArgumentList& argumentList) {
    const Array& arguments = argumentList.values;
    RXKeysAndCaptures pairs;
    std::string key = firstKey;
    for (std::size_t next = 0; pairs.size() < RXMaximumKeys && next < arguments.size(); next += 2) {
        // The key is moved out here; it is given a new value below before another round uses it.
        pairs.emplace_back(std::move(key), std::int64_t(std::int32_t(arguments[next].intValue())));
        if (next + 1 >= arguments.size() || arguments[next + 1].isNil()) break;
        const Value& following = arguments[next + 1];
        // A key that is not a string is represented by its description.
        key = following.isString() ? following.asString() : following.description();
    }
    return pairs;
}

namespace {

// Steps of an operation taken under the cache lock: the lookup, the subject, the checks, the
// operation and its result.
void performLocked(const RXRegexRequest& request, RXRegexCache& cache, RXRange& range, RXRegexResult& result,
                   RXPendingProblem& pending, UErrorCode& status) {
    const std::uint32_t code = request.op & 0xF;
    std::int64_t subjectLength = 0;
    // The range is passed on to be resolved against the subject, and the caller later uses the
    // same variable for its error context. Without a slot, the steps below do nothing.
    RXCachedRegex* slot = cache.getCachedRegexSetToString(*request.regex, request.options, *request.subject,
                                                          subjectLength, range, request.error, pending, status);
    result.resolvedRange = range;
    // The compiled pattern is shared: its limit lasts only as long as this operation.
    const TimeLimitScope timeLimit(slot, request.timeLimit);
    // An invalid capture is turned into an argument exception before matching starts, so it does
    // not surface as an ICU error.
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
                // The pair is counted from 1 in the message, and snprintf cuts a long key so that
                // the text fits the array. Only the first invalid pair is reported.
                std::snprintf(message, sizeof message,
                              "The capture argument %d (capture %zu of %zu) for key '%s' is not valid.", int(capture),
                              i + 1, keyCount, key.c_str());
                pending.exception(NSInvalidArgumentException, message);
                break;
            }
        }
    }
    if (slot && U_SUCCESS(status) && !pending.isSet()) {
        if (code == RXMatchRangeOp) {
            // A copy goes to the search, so the resolved range is kept for the error context.
            RXRange search = range;
            if (rx_search(*slot, search, false, pending, status)) {
                result.range =
                    request.capture == 0 ? slot->lastMatchRange : captureRange(*slot, request.capture, status);
                if (U_FAILURE(status)) result.range = RXRange::none();
                if (request.wantMatchedString && result.range.found())
                    result.strings.push_back(rx_substring(*slot->buffer, result.range));
            }
            // Set without a match too: present says the operation ran, while found() on the range
            // says whether there was something to find.
            result.present = true;
        } else if (code == RXReplaceAllOp) {
            auto replaced = replaceString(cache, *slot, *request.replacement, result.replacedCount, pending, status);
            if (replaced) {
                result.replaced = std::move(*replaced);
                result.present = true;
            }
        } else {
            // The stack area serves subjects with few matches without touching the scratch slot.
            // That slot also holds the work text of a replacement, but one request runs only one
            // of the two branches.
            RXFindAllStackArea stackArea;
            RXFindAll findAll(stackArea, cache.scratchSlot(RXRangesScratchSlot), range);
            // These codes want the first match only.
            if (code == RXCapturesArrayOp || code == RXCaptureDictionaryOp) findAll.matchLimit = 1;
            findAll.capture = request.capture;
            if (!rx_findRanges(*slot, request.op, findAll, pending, status)) {
                if (findAll.found == 0) result.present = true;  // nothing found: empty
                else if (code == RXCaptureDictionaryOp || code == RXCaptureDictionariesOp)
                    result.present = rx_makeDictionary(*slot, findAll, request.op, request.keysAndCaptures, result, pending);
                else
                    result.present = rx_makeArray(*slot, findAll, request.op, result, pending);
            }
        }
    }
}

}  // namespace

RXRegexResult rx_performRegexOp(const RXRegexRequest& request) {
    const std::uint32_t code = request.op & 0xF;
    if (request.error) *request.error = NSError();
    // Missing arguments are raised before the lock is taken, and the code below dereferences the
    // pointers without a further test.
    if (!request.regex) rx_raise(request.caller, NSInvalidArgumentException, "The regular expression argument is NULL.");
    if (!request.subject) rx_raise(request.caller, NSInternalInconsistencyException, "The match string argument is NULL.");
    if (code == RXReplaceAllOp && !request.replacement)
        rx_raise(request.caller, NSInvalidArgumentException, "The replacement string argument is NULL.");

    RXRegexResult result;
    RXPendingProblem pending;
    UErrorCode status = U_ZERO_ERROR;
    RXRange range = request.range;
    RXRegexCache& cache = RXRegexCache::shared();
    RXCacheLockScope locked(cache);
    performLocked(request, cache, range, result, pending, status);
    // The scratch slots belong to the shared cache, so they are given back while the lock is still
    // held. The result already has its own copies of the text.
    cache.releaseScratchSlots();
    locked.unlock();

    // A problem already pending takes precedence over the ICU status.
    if (U_FAILURE(status) && !pending.isSet()) {
        const NSException icu = rx_makeICUException(*request.regex, request.options, status);
        pending.exception(RXICURegexException, icu.reason(), icu.userInfo());
    }
    pending.raiseDelayed(request.caller);

    // ICU's warnings are negative and its failures positive, so this handles warnings; failures
    // were turned into an exception above. An error that already has a domain is kept. The single
    // range operation is named separately because it counts as present even when nothing matched.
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

// Needs the compiled pattern but no subject. The count is copied out under the lock, because the
// slot belongs to the cache and should not be read after the unlock.
std::int64_t rx_captureCountCore(const RXCaller& caller, const std::string& regex, RXRegexOptions options,
                                 NSError* error, bool* compiled) {
    if (error) *error = NSError();
    RXPendingProblem pending;
    std::int64_t count = -1;
    RXRegexCache& cache = RXRegexCache::shared();
    RXCacheLockScope locked(cache);
    if (RXCachedRegex* slot = cache.getCachedRegex(regex, options, error, pending)) count = slot->captureCount;
    locked.unlock();
    pending.raiseDelayed(caller);
    // A pattern without captures gives 0 and still counts as compiled; only -1 means there was no
    // slot.
    if (compiled) *compiled = count >= 0;
    return count;
}
