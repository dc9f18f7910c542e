/*
 * Runs a caller's block once per regex match, or per component between matches, and for
 * replacements builds the new text as it goes. Under the cache lock it converts the subject,
 * resolves the range and clones the compiled pattern into a helper object; the lock is then
 * released before any matching or block call. Each turn of the loop asks rx_findRanges for one
 * match, passes its ranges and strings to the block and resumes from the range left over. Problems
 * met under the lock are held as pending and raised only after it is released.
 */
#include "support/regex/RXBlockEnumerationHelper.h"

#include <climits>
#include <vector>

// The body runs before the members are destroyed, so the ICU handle is closed while the text it
// points into still exists. The handle is null when the pattern did not compile or could not be
// cloned.
RXBlockEnumerationHelper::~RXBlockEnumerationHelper() {
    rx_detachSubject(cachedRegex);
    if (cachedRegex.icu_regex) uregex_close(cachedRegex.icu_regex);
}

namespace {

constexpr RXRegexEnumerationOptions kValidOptions = RXRegexEnumerationCapturedStringsNotRequired |
                                                    RXRegexEnumerationReplacementStringOwned |
                                                    RXRegexEnumerationBorrowedCapturedStrings;

// Refuses unknown bits, asking for no strings and borrowed strings together, and the replacement
// option on an enumeration that only matches.
bool optionsAreValid(RXRegexEnumerationOptions options, RXBlockEnumerationOp kind) {
    if (options & ~kValidOptions) return false;
    if ((options & RXRegexEnumerationCapturedStringsNotRequired) && (options & RXRegexEnumerationBorrowedCapturedStrings))
        return false;
    if ((options & RXRegexEnumerationReplacementStringOwned) && kind == RXBlockEnumerationMatchOp) return false;
    return true;
}

}  // namespace

RXEnumerationResult rx_performEnumerationUsingBlock(const RXEnumerationRequest& request) {
    RXEnumerationResult result;
    // The last step takes an empty domain to mean that nobody has filled the error yet, so an old
    // error left by the caller must be cleared first.
    if (request.error) *request.error = NSError();
    if (!optionsAreValid(request.enumerationOptions, request.kind))
        rx_raise(request.caller, NSInvalidArgumentException, "The RXRegexEnumerationOptions argument is not valid.");
    const bool matchKind = request.kind == RXBlockEnumerationMatchOp;
    // Matching takes a match block alone and may split or capture; replacing takes a replace block
    // alone and may only capture.
    if (!request.regex || !request.subject ||
        (matchKind ? (!request.matchBlock || request.replaceBlock || (request.op != RXSplitOp && request.op != RXCapturesArrayOp))
                   : (!request.replaceBlock || request.matchBlock || request.op != RXCapturesArrayOp)))
        rx_raise(request.caller, NSInternalInconsistencyException, "Unknown blockEnumerationOp code.");

    RXPendingProblem pending;
    UErrorCode status = U_ZERO_ERROR;
    RXRange range = request.range;
    auto helper = std::make_unique<RXBlockEnumerationHelper>();
    RXCachedRegex& regex = helper->cachedRegex;
    bool compiled = false;
    RXRegexCache& cache = RXRegexCache::shared();
    RXCacheLockScope locked(cache);
    RXSubjectBufferPtr buffer = cache.subjectBuffer(*request.subject, nullptr);
    const auto length = std::uint64_t(buffer->length);
    // WholeLength becomes the full length before the bounds check, so it passes only with location
    // 0: in a subject of 10 units, location 3 gives 10 > 7 and raises.
    if (range.length == RXRange::WholeLength) range.length = length;
    if (range.location > length || range.length > length - std::min(range.location, length)) {
        pending.exception(NSRangeException, "Range or index out of bounds.");
    } else if (length >= std::uint64_t(INT_MAX)) {
        pending.exception(NSRangeException, "String length exceeds INT_MAX.");
    } else if (RXCachedRegex* slot = cache.getCachedRegex(*request.regex, request.options, request.error, pending)) {
        // The slot belongs to the cache and may be used only under the lock, so everything needed
        // later is cloned or copied here.
        regex.icu_regex = uregex_clone(slot->icu_regex, &status);
        // The clone is this enumeration's own: its limit needs no undoing.
        if (U_SUCCESS(status) && regex.icu_regex && request.timeLimit > 0)
            uregex_setTimeLimit(regex.icu_regex, request.timeLimit, &status);
        if (U_SUCCESS(status) && regex.icu_regex) {
            regex.regexString = slot->regexString;
            regex.options = slot->options;
            regex.captureCount = slot->captureCount;
            regex.regexHash = slot->regexHash;
            compiled = true;
        }
    }
    locked.unlock();
    // The helper shares the text with the pool that holds it: a flush or eviction from here on
    // drops the pool's reference, never this one.
    regex.buffer = std::move(buffer);
    regex.setToHash = regex.buffer->hash;
    regex.setToLength = regex.buffer->length;
    regex.setToNeedsConversion = true;
    result.resolvedRange = range;
    if (compiled && !pending.isSet()) {
        // ICU refuses a null text pointer and does not copy the text, so an empty subject gets a
        // static buffer that outlives the call.
        static const char16_t empty[1] = {0};
        regex.setToUniChar = regex.buffer->uniChar.empty() ? empty : regex.buffer->uniChar.data();
        // ICU sees only the range as its text: for location 4 its offset 0 is unit 4 of the
        // subject, and anchors and lookbehind cannot see what precedes it.
        const char16_t* units = regex.setToUniChar + range.location;
        regex.setToRange = range;
        uregex_setText(regex.icu_regex, reinterpret_cast<const UChar*>(units), int32_t(range.length), &status);
    }
    if (U_FAILURE(status) && !pending.isSet()) {
        const NSException icu = rx_makeICUException(*request.regex, request.options, status);
        pending.exception(RXICURegexException, icu.reason(), icu.userInfo());
    }
    pending.raiseDelayed(request.caller);
    if (!compiled) return result;

    const RXSubjectBuffer& subject = *regex.buffer;
    const bool wantStrings = !(request.enumerationOptions & RXRegexEnumerationCapturedStringsNotRequired);
    const bool borrowed = request.enumerationOptions & RXRegexEnumerationBorrowedCapturedStrings;
    std::vector<std::string> strings;
    std::string replaced;
    // The enumeration holds no lock: a list that outgrows the stack goes into its own slot.
    RXFindAllStackArea stackArea;
    RXFindAll findAll(stackArea, helper->rangesScratchBuffer, range);
    findAll.matchLimit = 1;
    // An empty match at the start of the range makes the first gap begin there. With range {0, 10}
    // and matches {3, 2} and {7, 1}, the copied gaps are {0, 3}, {5, 2} and finally {8, 2}.
    RXRange previousMatch{range.location, 0};
    std::int64_t count = 0;
    bool stop = false;
    bool failed = false;
    do {
        findAll.found = 0;
        findAll.addedSplitRanges = 0;
        if (rx_findRanges(regex, request.op, findAll, pending, status) || findAll.found == 0 || pending.isSet() ||
            status != U_ZERO_ERROR) {
            // Finding no further match ends the loop normally; a pending exception or any status
            // but U_ZERO_ERROR, ICU warnings included, marks it failed.
            failed = pending.isSet() || status != U_ZERO_ERROR;
            break;
        }
        const std::span<const RXRange> ranges = findAll.foundRanges();
        if (!matchKind && ranges[0].location > previousMatch.end())
            replaced += rx_substring(subject, {previousMatch.end(), ranges[0].location - previousMatch.end()});
        std::size_t p = ranges.size() - std::size_t(findAll.addedSplitRanges);
        // When the sole range is itself the added one, the subtraction gives 1 - 1 = 0, yet that
        // component must still reach the block.
        if (request.op == RXSplitOp && ranges.size() == 1 && findAll.addedSplitRanges == 1) p = 1;
        if (wantStrings) {
            if (!borrowed) strings.clear();
            strings.resize(p);
            for (std::size_t i = 0; i < p; ++i) {
                // Borrowed strings keep their storage from match to match.
                if (borrowed) strings[i].clear();
                strings[i] = rx_substring(subject, ranges[i]);
            }
        }
        // The spans point into storage that the next match reuses, so a block must copy whatever
        // it keeps.
        const std::span<const std::string> passedStrings =
            wantStrings ? std::span<const std::string>(strings.data(), p) : std::span<const std::string>();
        const std::span<const RXRange> passedRanges(ranges.data(), p);
        if (matchKind) {
            (*request.matchBlock)(std::int64_t(p), passedStrings, passedRanges, stop);
        } else {
            std::optional<std::string> replacement =
                (*request.replaceBlock)(std::int64_t(p), passedStrings, passedRanges, stop);
            // A block that answers nothing deletes the match from the result.
            if (replacement) replaced += *replacement;
        }
        ++count;
        previousMatch = ranges[0];
        findAll.findInRange = findAll.resumeRange;
    } while (!stop);

    if (!failed) {
        result.errorFree = true;
        result.count = count;
        if (!matchKind) {
            if (count == 0) {
                result.replaced = rx_substring(subject, range);
            } else {
                // Also reached when the block stopped early: the remaining text, later matches
                // included, is copied unchanged.
                if (range.end() > previousMatch.end())
                    replaced += rx_substring(subject, {previousMatch.end(), range.end() - previousMatch.end()});
                result.replaced = std::move(replaced);
            }
        }
    }
    // The subject buffer may die with the helper, so the text for the error is copied first.
    const std::optional<std::string> subjectCopy = subject.string;
    helper.reset();
    pending.raiseDelayed(request.caller);
    if (request.error && request.error->domain().empty() && !result.errorFree) {
        RXErrorContext context;
        context.flags = matchKind ? 5 : 7;
        context.regex = *request.regex;
        context.options = request.options;
        context.status = status;
        context.subject = subjectCopy;
        context.range = range;
        context.replacedCount = -1;
        context.enumerationOptions = request.enumerationOptions;
        *request.error = rx_makeError(context, "An unexpected error occurred.");
    }
    return result;
}
