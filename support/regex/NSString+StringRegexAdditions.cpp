/*
 * Offers regex matching, splitting, capturing, replacing and enumerating on strings, as sets of
 * overloads over a shared driver. Short overloads fill in what they lack: options 0, the whole
 * range, capture 0 and no error object. The helpers turn the arguments into a request, run it and
 * unpack the result field that belongs to the chosen operation. Capture counts and validity checks
 * go to rx_captureCountCore instead, and block forms go through the enumeration driver. An empty
 * optional means the operation gave no result, which differs from an empty list.
 */
#include "support/regex/NSString+StringRegexAdditions.h"

#include "support/regex/RXRegexDriver.h"

namespace {

// Common path for the operations that need no replacement text and no matched string. It returns
// the raw result, so each caller must read the field its operation fills. Subject, regex and error
// are passed by address and have to live until the driver returns.
RXRegexResult perform(const char* selector, std::uint32_t op, const std::string& subject, const std::string& regex,
                      RXRegexOptions options, RXRange range, std::int64_t capture, NSError* error,
                      RXKeysAndCaptures keys = {}, std::int32_t timeLimit = 0) {
    RXRegexRequest request;
    request.caller = {"NSString", selector, false};
    request.op = op;
    request.regex = &regex;
    request.options = options;
    request.capture = capture;
    request.subject = &subject;
    request.range = range;
    request.error = error;
    // Pairs beyond the limit are dropped from the end without an error: a list two pairs too long
    // loses its last two.
    if (keys.size() > RXMaximumKeys) keys.resize(RXMaximumKeys);
    // The list is this function's own copy, so cutting and moving it leaves the caller's pairs
    // untouched.
    request.keysAndCaptures = std::move(keys);
    request.timeLimit = timeLimit;
    return rx_performRegexOp(request);
}

// Tests present rather than the size of the list, so a result with no strings still comes back as
// an empty list and not as nullopt. The result is taken by value, which lets its strings be moved
// out.
std::optional<std::vector<std::string>> strings(RXRegexResult result) {
    if (!result.present) return std::nullopt;
    return std::move(result.strings);
}

// Pairs keys and captures by position and stops at the shorter list: keys a, b, c with captures 1,
// 2 give a with 1 and b with 2, and c is left out. Duplicate keys are kept as separate pairs.
RXKeysAndCaptures zipped(const std::vector<std::string>& keys, const std::vector<std::int32_t>& captures) {
    RXKeysAndCaptures pairs;
    for (std::size_t i = 0; i < keys.size() && i < captures.size(); ++i) pairs.emplace_back(keys[i], captures[i]);
    return pairs;
}

// Common path for the block forms. Callers pass exactly one of the two blocks and null for the
// other, and then pick errorFree or replaced from the result.
RXEnumerationResult enumerate(const char* selector, std::uint32_t op, const std::string& subject,
                              const std::string& regex, RXRegexOptions options, RXRange range, NSError* error,
                              RXRegexEnumerationOptions enumerationOptions, const RXRegexMatchBlock* matchBlock,
                              const RXRegexReplaceBlock* replaceBlock, std::int32_t timeLimit = 0) {
    RXEnumerationRequest request;
    request.caller = {"NSString", selector, false};
    request.op = op;
    request.regex = &regex;
    request.options = options;
    request.subject = &subject;
    request.range = range;
    // The kind follows from which block is set: a match block wins, and without one the request
    // counts as a replacement. Passing null for both would therefore ask for a replacement with no
    // block.
    request.kind = matchBlock ? RXBlockEnumerationMatchOp : RXBlockEnumerationReplaceOp;
    request.enumerationOptions = enumerationOptions;
    request.error = error;
    request.matchBlock = matchBlock;
    request.replaceBlock = replaceBlock;
    request.timeLimit = timeLimit;
    return rx_performEnumerationUsingBlock(request);
}

}  // namespace

std::int64_t captureCountForRegex(const std::string& regex) {
    // Needs the pattern alone, no subject. The last argument is null because the caller wants the
    // count and not the separate compiled flag that isRegexValid reads.
    return rx_captureCountCore({"NSString", "captureCountForRegex:", true}, regex, 0, nullptr, nullptr);
}
std::int64_t captureCountForRegex(const std::string& regex, RXRegexOptions options, NSError* error) {
    // Options and error go along here, since the pattern is compiled under the given options.
    return rx_captureCountCore({"NSString", "captureCountForRegex:options:error:", true}, regex, options, error, nullptr);
}
std::int64_t captureCount(const std::string& regex) {
    // Takes the same path as captureCountForRegex; the caller record differs in its selector and
    // its last value, which is false here.
    return rx_captureCountCore({"NSString", "captureCount", false}, regex, 0, nullptr, nullptr);
}
std::int64_t captureCountWithOptions(const std::string& regex, RXRegexOptions options, NSError* error) {
    return rx_captureCountCore({"NSString", "captureCountWithOptions:error:", false}, regex, options, error, nullptr);
}
// The returned count is ignored and the answer comes through the out argument. It starts as false,
// so a pattern counts as valid only when the core sets it.
bool isRegexValid(const std::string& regex) {
    bool compiled = false;
    rx_captureCountCore({"NSString", "isRegexValid", false}, regex, 0, nullptr, &compiled);
    return compiled;
}
// Judges the pattern together with the options, so use the same ones as in the later match. The
// error object is passed on for the reason of a failure.
bool isRegexValidWithOptions(const std::string& regex, RXRegexOptions options, NSError* error) {
    bool compiled = false;
    rx_captureCountCore({"NSString", "isRegexValidWithOptions:error:", false}, regex, options, error, &compiled);
    return compiled;
}

// Looks for the range of capture 0, the whole match, and keeps only whether it was found. No text
// is extracted, which makes this the form to use when the matched string isn't needed.
bool isMatchedByRegex(const std::string& subject, const std::string& regex) {
    return perform("isMatchedByRegex:", RXMatchRangeOp, subject, regex, 0, RXRange::whole(), 0, nullptr).range.found();
}
// Searches within inRange, with options still 0.
bool isMatchedByRegex(const std::string& subject, const std::string& regex, RXRange inRange) {
    return perform("isMatchedByRegex:inRange:", RXMatchRangeOp, subject, regex, 0, inRange, 0, nullptr).range.found();
}
// The full form fixes only the capture, at 0; a pattern that matches while one of its groups takes
// no part still answers by the whole match.
bool isMatchedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange inRange,
                      NSError* error) {
    return perform("isMatchedByRegex:options:inRange:error:", RXMatchRangeOp, subject, regex, options, inRange, 0, error)
        .range.found();
}

// Returns the driver's range untouched, so callers must test found() before they use its location
// or length.
RXRange rangeOfRegex(const std::string& subject, const std::string& regex) {
    return perform("rangeOfRegex:", RXMatchRangeOp, subject, regex, 0, RXRange::whole(), 0, nullptr).range;
}
// Capture 0 is the whole match and higher numbers are the groups. For (\d+)px on "12px", capture 0
// covers four units from 0 and capture 1 covers two.
RXRange rangeOfRegex(const std::string& subject, const std::string& regex, std::int64_t capture) {
    return perform("rangeOfRegex:capture:", RXMatchRangeOp, subject, regex, 0, RXRange::whole(), capture, nullptr).range;
}
// The third argument's type picks the overload: an integer is a capture number, an RXRange limits
// the search.
RXRange rangeOfRegex(const std::string& subject, const std::string& regex, RXRange inRange) {
    return perform("rangeOfRegex:inRange:", RXMatchRangeOp, subject, regex, 0, inRange, 0, nullptr).range;
}
// Here the range comes before the capture, and both have to be given; pass 0 for the whole match.
RXRange rangeOfRegex(const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange inRange,
                     std::int64_t capture, NSError* error) {
    return perform("rangeOfRegex:options:inRange:capture:error:", RXMatchRangeOp, subject, regex, options, inRange,
                   capture, error)
        .range;
}

namespace {

// Builds its own request instead of using perform, because it also has to set wantMatchedString.
// It uses the same range operation as rangeOfRegex, so both look up a match by the same capture
// and range.
std::optional<std::string> matched(const char* selector, const std::string& subject, const std::string& regex,
                                   RXRegexOptions options, RXRange range, std::int64_t capture, NSError* error) {
    RXRegexRequest request;
    request.caller = {"NSString", selector, false};
    request.op = RXMatchRangeOp;
    request.regex = &regex;
    request.options = options;
    request.capture = capture;
    request.subject = &subject;
    request.range = range;
    request.error = error;
    // Asks for the text of the match besides its range; it is read from the front of strings
    // below.
    request.wantMatchedString = true;
    RXRegexResult result = rx_performRegexOp(request);
    // No match gives nullopt. The second test is needed because front() on an empty vector is
    // undefined. A match of no characters is not nullopt as long as its range is found and its
    // string is present.
    if (!result.range.found() || result.strings.empty()) return std::nullopt;
    return std::move(result.strings.front());
}

}  // namespace

// Capture 0 makes this the text of the whole match.
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex) {
    return matched("stringByMatching:", subject, regex, 0, RXRange::whole(), 0, nullptr);
}
// With capture 1, (\d+)px on "12px" answers "12" where the form without a capture answers "12px".
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex, std::int64_t capture) {
    return matched("stringByMatching:capture:", subject, regex, 0, RXRange::whole(), capture, nullptr);
}
// Limits the search to inRange; the text returned is again that of capture 0.
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex, RXRange inRange) {
    return matched("stringByMatching:inRange:", subject, regex, 0, inRange, 0, nullptr);
}
// The caller chooses options, range and capture together, and nullopt covers no match as well as a
// failed search; the error object is there to tell them apart.
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex,
                                            RXRegexOptions options, RXRange inRange, std::int64_t capture,
                                            NSError* error) {
    return matched("stringByMatching:options:inRange:capture:error:", subject, regex, options, inRange, capture, error);
}

// Asks for a split, so the strings are the pieces of the subject and not the matches. The capture
// argument is a fixed 0 in all three overloads.
std::optional<std::vector<std::string>> componentsSeparatedByRegex(const std::string& subject, const std::string& regex) {
    return strings(perform("componentsSeparatedByRegex:", RXSplitOp, subject, regex, 0, RXRange::whole(), 0, nullptr));
}
// Only the part of the subject inside range is offered for splitting.
std::optional<std::vector<std::string>> componentsSeparatedByRegex(const std::string& subject, const std::string& regex,
                                                                   RXRange range) {
    return strings(perform("componentsSeparatedByRegex:range:", RXSplitOp, subject, regex, 0, range, 0, nullptr));
}
// Options and error reach the driver here; the shorter forms send 0 and null.
std::optional<std::vector<std::string>> componentsSeparatedByRegex(const std::string& subject, const std::string& regex,
                                                                   RXRegexOptions options, RXRange range,
                                                                   NSError* error) {
    return strings(
        perform("componentsSeparatedByRegex:options:range:error:", RXSplitOp, subject, regex, options, range, 0, error));
}

// The counterpart of componentsSeparatedByRegex: the list holds matched texts, here those of
// capture 0.
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex) {
    return strings(
        perform("componentsMatchedByRegex:", RXMatchedStringsOp, subject, regex, 0, RXRange::whole(), 0, nullptr));
}
// Picks one group from the matches: (\d+)px with capture 1 on "1px 2px" lists "1" and "2" instead
// of "1px" and "2px".
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex,
                                                                 std::int64_t capture) {
    return strings(perform("componentsMatchedByRegex:capture:", RXMatchedStringsOp, subject, regex, 0, RXRange::whole(),
                           capture, nullptr));
}
// An RXRange as third argument selects this form, while an integer selects the capture form above.
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex,
                                                                 RXRange range) {
    return strings(
        perform("componentsMatchedByRegex:range:", RXMatchedStringsOp, subject, regex, 0, range, 0, nullptr));
}
// Range and capture are independent: the first limits where matches are sought, the second says
// which group's text is listed.
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex,
                                                                 RXRegexOptions options, RXRange range,
                                                                 std::int64_t capture, NSError* error) {
    return strings(perform("componentsMatchedByRegex:options:range:capture:error:", RXMatchedStringsOp, subject, regex,
                           options, range, capture, error));
}

// Asks for an array of captures, where componentsMatchedByRegex lists one chosen capture. The
// capture passed is 0 and there is no overload to choose another, since the groups themselves make
// up the list.
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(const std::string& subject,
                                                                        const std::string& regex) {
    return strings(perform("captureComponentsMatchedByRegex:", RXCapturesArrayOp, subject, regex, 0, RXRange::whole(),
                           0, nullptr));
}
// Same operation, with the search held to range.
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(const std::string& subject,
                                                                        const std::string& regex, RXRange range) {
    return strings(
        perform("captureComponentsMatchedByRegex:range:", RXCapturesArrayOp, subject, regex, 0, range, 0, nullptr));
}
// Besides the range, options and error are the caller's; the result is still unpacked from
// strings.
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(const std::string& subject,
                                                                        const std::string& regex,
                                                                        RXRegexOptions options, RXRange range,
                                                                        NSError* error) {
    return strings(perform("captureComponentsMatchedByRegex:options:range:error:", RXCapturesArrayOp, subject, regex,
                           options, range, 0, error));
}

namespace {

// Does for nested lists what strings does for flat ones: an absent result is nullopt, while a
// present one without matches stays an empty outer list.
std::optional<std::vector<std::vector<std::string>>> groups(RXRegexResult result) {
    if (!result.present) return std::nullopt;
    return std::move(result.groups);
}

// The flag asks for captures grouped by match, which is what makes the result a list of lists. The
// three overloads below share the constant and all read groups, so operation and unpacking must
// change together.
constexpr std::uint32_t kGroupedCaptures = RXAllCapturesOp | RXGroupByMatchFlag;

}  // namespace

// One inner list stands for one match: (\w)=(\d) on "a=1 b=2" gives a=1, a, 1 and then b=2, b, 2.
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(const std::string& subject,
                                                                                          const std::string& regex) {
    return groups(perform("arrayOfCaptureComponentsMatchedByRegex:", kGroupedCaptures, subject, regex, 0,
                          RXRange::whole(), 0, nullptr));
}
// Matches are sought inside range only, and grouping stays the same.
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(
    const std::string& subject, const std::string& regex, RXRange range) {
    return groups(perform("arrayOfCaptureComponentsMatchedByRegex:range:", kGroupedCaptures, subject, regex, 0, range,
                          0, nullptr));
}
// Full form; the capture is 0 here too, as the inner lists carry the groups.
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(
    const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange range, NSError* error) {
    return groups(perform("arrayOfCaptureComponentsMatchedByRegex:options:range:error:", kGroupedCaptures, subject,
                          regex, options, range, 0, error));
}

namespace {

// Belongs to RXCaptureDictionaryOp, whose answer is a single dictionary. Nullopt is returned only
// for an absent result, so a present but empty dictionary reaches the caller.
std::optional<Dictionary> dictionary(RXRegexResult result) {
    if (!result.present) return std::nullopt;
    return std::move(result.dictionary);
}

// Belongs to RXCaptureDictionariesOp and reads the plural field. Exchanging the two operations
// without exchanging the unpackers would read the wrong field.
std::optional<std::vector<Dictionary>> dictionaries(RXRegexResult result) {
    if (!result.present) return std::nullopt;
    return std::move(result.dictionaries);
}

}  // namespace

// Each pair names the key under which a capture is stored. The list is copied into perform, which
// applies the limit on keys there.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionary(perform("dictionaryByMatchingRegex:withKeysAndCaptures:", RXCaptureDictionaryOp, subject, regex,
                              0, RXRange::whole(), 0, nullptr, withKeysAndCaptures));
}
// Adds a range to the search; key handling is unchanged.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex, RXRange range,
                                                    const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionary(perform("dictionaryByMatchingRegex:range:withKeysAndCaptures:", RXCaptureDictionaryOp, subject,
                              regex, 0, range, 0, nullptr, withKeysAndCaptures));
}
// Keys come last, after error, unlike in perform's other callers where they are left to default to
// an empty list.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, NSError* error,
                                                    const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionary(perform("dictionaryByMatchingRegex:options:range:error:withKeysAndCaptures:",
                              RXCaptureDictionaryOp, subject, regex, options, range, 0, error, withKeysAndCaptures));
}
// Takes a first key and a list of remaining arguments. rx_collectKeysAndCaptures turns them into
// pairs before the search, so from there on this runs like the overloads that take pairs.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, NSError* error,
                                                    const std::string& withFirstKey, const RXArgumentList& arguments) {
    return dictionary(perform("dictionaryByMatchingRegex:options:range:error:withFirstKey:arguments:",
                              RXCaptureDictionaryOp, subject, regex, options, range, 0, error,
                              rx_collectKeysAndCaptures(withFirstKey, arguments)));
}
// Takes two parallel lists and no count: zipped uses the shorter length, so a surplus key or
// capture has no effect.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, NSError* error,
                                                    const std::vector<std::string>& withKeys,
                                                    const std::vector<std::int32_t>& forCaptures) {
    return dictionary(perform("dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:",
                              RXCaptureDictionaryOp, subject, regex, options, range, 0, error,
                              zipped(withKeys, forCaptures)));
}
// The time limit stands before error here but is perform's last argument, so the order changes in
// the call. Overloads without it send the default 0.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, std::int32_t timeLimit,
                                                    NSError* error, const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionary(perform("dictionaryByMatchingRegex:options:range:error:withKeysAndCaptures:",
                              RXCaptureDictionaryOp, subject, regex, options, range, 0, error, withKeysAndCaptures,
                              timeLimit));
}

// Like dictionaryByMatchingRegex but with a list of dictionaries as its answer; the same pairs are
// used for the whole request.
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(const std::string& subject,
                                                                          const std::string& regex,
                                                                          const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionaries(perform("arrayOfDictionariesByMatchingRegex:withKeysAndCaptures:", RXCaptureDictionariesOp,
                                subject, regex, 0, RXRange::whole(), 0, nullptr, withKeysAndCaptures));
}
// The range bounds the search and not the number of dictionaries.
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(const std::string& subject,
                                                                          const std::string& regex, RXRange range,
                                                                          const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionaries(perform("arrayOfDictionariesByMatchingRegex:range:withKeysAndCaptures:",
                                RXCaptureDictionariesOp, subject, regex, 0, range, 0, nullptr, withKeysAndCaptures));
}
// Nullopt still means no result, so test it before looping over the list.
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(const std::string& subject,
                                                                          const std::string& regex,
                                                                          RXRegexOptions options, RXRange range,
                                                                          NSError* error,
                                                                          const RXKeysAndCaptures& withKeysAndCaptures) {
    return dictionaries(perform("arrayOfDictionariesByMatchingRegex:options:range:error:withKeysAndCaptures:",
                                RXCaptureDictionariesOp, subject, regex, options, range, 0, error,
                                withKeysAndCaptures));
}
// The first key and the arguments are collected into pairs before the driver runs.
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(
    const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange range, NSError* error,
    const std::string& withFirstKey, const RXArgumentList& arguments) {
    return dictionaries(perform("arrayOfDictionariesByMatchingRegex:options:range:error:withFirstKey:arguments:",
                                RXCaptureDictionariesOp, subject, regex, options, range, 0, error,
                                rx_collectKeysAndCaptures(withFirstKey, arguments)));
}
// Pairs by position: keys x, y with captures 2, 1 store capture 2 under x and capture 1 under y.
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(
    const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange range, NSError* error,
    const std::vector<std::string>& withKeys, const std::vector<std::int32_t>& forCaptures) {
    return dictionaries(perform("arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:",
                                RXCaptureDictionariesOp, subject, regex, options, range, 0, error,
                                zipped(withKeys, forCaptures)));
}

namespace {

// Builds its own request because perform has no place for a replacement text. The subject is const
// and stays as it was; the new text comes back in the result.
std::optional<std::string> replacedCopy(const char* selector, const std::string& subject, const std::string& regex,
                                        const std::string& replacement, RXRegexOptions options, RXRange range,
                                        NSError* error) {
    RXRegexRequest request;
    request.caller = {"NSString", selector, false};
    // Without RXReplaceInPlaceFlag, in contrast to the functions that change their receiver.
    request.op = RXReplaceAllOp;
    request.regex = &regex;
    request.options = options;
    request.subject = &subject;
    request.range = range;
    request.replacement = &replacement;
    request.error = error;
    RXRegexResult result = rx_performRegexOp(request);
    // Only an absent result gives nullopt. The number of replacements isn't looked at, so callers
    // can't learn from the optional whether anything matched.
    if (!result.present) return std::nullopt;
    return std::move(result.replaced);
}

}  // namespace

// A string as third argument is a template; a block there selects the overload further down.
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const std::string& withString) {
    return replacedCopy("stringByReplacingOccurrencesOfRegex:withString:", subject, regex, withString, 0,
                        RXRange::whole(), nullptr);
}
// The range is passed to the driver, which decides what text it covers in the copy.
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const std::string& withString, RXRange range) {
    return replacedCopy("stringByReplacingOccurrencesOfRegex:withString:range:", subject, regex, withString, 0, range,
                        nullptr);
}
// Full template form; use the error object to learn why nullopt came back.
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const std::string& withString, RXRegexOptions options,
                                                               RXRange range, NSError* error) {
    return replacedCopy("stringByReplacingOccurrencesOfRegex:withString:options:range:error:", subject, regex,
                        withString, options, range, error);
}

// The answer says whether the run was free of errors, not whether anything matched; the count in
// the result is dropped. The block is passed by address and must outlive the call.
bool enumerateStringsMatchedByRegex(const std::string& subject, const std::string& regex, const RXRegexMatchBlock& block) {
    return enumerate("enumerateStringsMatchedByRegex:usingBlock:", RXCapturesArrayOp, subject, regex, 0,
                     RXRange::whole(), nullptr, 0, &block, nullptr)
        .errorFree;
}
// Enumeration options are separate from the regex options: the first go with the block run, the
// second with the pattern.
bool enumerateStringsMatchedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options,
                                    RXRange inRange, NSError* error, RXRegexEnumerationOptions enumerationOptions,
                                    const RXRegexMatchBlock& usingBlock) {
    return enumerate("enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:usingBlock:",
                     RXCapturesArrayOp, subject, regex, options, inRange, error, enumerationOptions, &usingBlock, nullptr)
        .errorFree;
}
// Adds a time limit, which enumerate takes as its last argument. The other block forms leave it at
// 0.
bool enumerateStringsMatchedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options,
                                    RXRange inRange, std::int32_t timeLimit, NSError* error,
                                    RXRegexEnumerationOptions enumerationOptions, const RXRegexMatchBlock& usingBlock) {
    return enumerate("enumerateStringsMatchedByRegex:options:inRange:timeLimit:error:enumerationOptions:usingBlock:",
                     RXCapturesArrayOp, subject, regex, options, inRange, error, enumerationOptions, &usingBlock, nullptr,
                     timeLimit)
        .errorFree;
}
// Differs from enumerateStringsMatchedByRegex in the operation: RXSplitOp feeds the block from a
// split, though it is the same type of block.
bool enumerateStringsSeparatedByRegex(const std::string& subject, const std::string& regex,
                                      const RXRegexMatchBlock& block) {
    return enumerate("enumerateStringsSeparatedByRegex:usingBlock:", RXSplitOp, subject, regex, 0, RXRange::whole(),
                     nullptr, 0, &block, nullptr)
        .errorFree;
}
// Here too the result is errorFree alone, so false stands for an error and not for a subject
// without separators.
bool enumerateStringsSeparatedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options,
                                      RXRange inRange, NSError* error, RXRegexEnumerationOptions enumerationOptions,
                                      const RXRegexMatchBlock& usingBlock) {
    return enumerate("enumerateStringsSeparatedByRegex:options:inRange:error:enumerationOptions:usingBlock:", RXSplitOp,
                     subject, regex, options, inRange, error, enumerationOptions, &usingBlock, nullptr)
        .errorFree;
}

// The block supplies the new text, so null goes in the match block's place and enumerate picks the
// replacement kind. The operation is RXCapturesArrayOp, the same as for enumerating matches.
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const RXRegexReplaceBlock& usingBlock) {
    return enumerate("stringByReplacingOccurrencesOfRegex:usingBlock:", RXCapturesArrayOp, subject, regex, 0,
                     RXRange::whole(), nullptr, 0, nullptr, &usingBlock)
        .replaced;
}
// Returns the driver's optional directly without a look at errorFree, so test the optional before
// using the text.
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               RXRegexOptions options, RXRange inRange, NSError* error,
                                                               RXRegexEnumerationOptions enumerationOptions,
                                                               const RXRegexReplaceBlock& usingBlock) {
    return enumerate("stringByReplacingOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:",
                     RXCapturesArrayOp, subject, regex, options, inRange, error, enumerationOptions, nullptr,
                     &usingBlock)
        .replaced;
}

void clearStringCache() {
    RXRegexCache& cache = RXRegexCache::shared();
    // Taken before flushCaches, so the flush runs while the shared cache is locked.
    RXCacheLockScope locked(cache);
    cache.flushCaches();
    // Releases the lock explicitly as soon as the flush is done.
    locked.unlock();
}

// Narrower than clearStringCache: it names one subject to the shared cache instead of flushing the
// caches as a whole.
void flushCachedRegexData(const std::string& subject) { RXRegexCache::shared().flushSubject(subject); }
