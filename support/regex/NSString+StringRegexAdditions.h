#pragma once

// Regular expressions on strings, over ICU. The first argument is the subject (the receiver);
// patterns, templates and results are UTF-8, ranges count UTF-16 units of the subject.
//
// A pattern that does not compile is not an exception: the operation answers its empty value
// (false, RXRange::none(), nothing, -1) and fills `error` when one is given. Bad ranges and
// captures raise NSException (NSRangeException, NSInvalidArgumentException) with a reason that
// starts "*** -[NSString <selector>]: "; ICU failures while matching raise "RXICURegexException".
// Results belong to the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "support/regex/RXBlockEnumerationHelper.h"
#include "support/regex/RXRange.h"

// Pattern validity and capture count.
std::int64_t captureCountForRegex(const std::string& regex);
std::int64_t captureCountForRegex(const std::string& regex, RXRegexOptions options, NSError* error);
std::int64_t captureCount(const std::string& regex);
std::int64_t captureCountWithOptions(const std::string& regex, RXRegexOptions options, NSError* error);
bool isRegexValid(const std::string& regex);
bool isRegexValidWithOptions(const std::string& regex, RXRegexOptions options, NSError* error);

// Whether the pattern matches anywhere (in the range).
bool isMatchedByRegex(const std::string& subject, const std::string& regex);
bool isMatchedByRegex(const std::string& subject, const std::string& regex, RXRange inRange);
bool isMatchedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange inRange,
                      NSError* error);

// The range of the first match, or of one of its captures.
RXRange rangeOfRegex(const std::string& subject, const std::string& regex);
RXRange rangeOfRegex(const std::string& subject, const std::string& regex, std::int64_t capture);
RXRange rangeOfRegex(const std::string& subject, const std::string& regex, RXRange inRange);
RXRange rangeOfRegex(const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange inRange,
                     std::int64_t capture, NSError* error);

// The text of the first match or capture; nothing when there is no match or the capture took
// no part in it.
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex);
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex, std::int64_t capture);
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex, RXRange inRange);
std::optional<std::string> stringByMatching(const std::string& subject, const std::string& regex,
                                            RXRegexOptions options, RXRange inRange, std::int64_t capture,
                                            NSError* error);

// The components between matches, each followed by its separator's captures; trailing empty
// components are dropped.
std::optional<std::vector<std::string>> componentsSeparatedByRegex(const std::string& subject, const std::string& regex);
std::optional<std::vector<std::string>> componentsSeparatedByRegex(const std::string& subject, const std::string& regex,
                                                                   RXRange range);
std::optional<std::vector<std::string>> componentsSeparatedByRegex(const std::string& subject, const std::string& regex,
                                                                   RXRegexOptions options, RXRange range,
                                                                   NSError* error);

// The text of one capture (0: the whole match) of every match.
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex);
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex,
                                                                 std::int64_t capture);
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex,
                                                                 RXRange range);
std::optional<std::vector<std::string>> componentsMatchedByRegex(const std::string& subject, const std::string& regex,
                                                                 RXRegexOptions options, RXRange range,
                                                                 std::int64_t capture, NSError* error);

// The whole match and every capture of the first match.
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(const std::string& subject,
                                                                        const std::string& regex);
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(const std::string& subject,
                                                                        const std::string& regex, RXRange range);
std::optional<std::vector<std::string>> captureComponentsMatchedByRegex(const std::string& subject,
                                                                        const std::string& regex,
                                                                        RXRegexOptions options, RXRange range,
                                                                        NSError* error);

// The same for every match, one list per match.
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(const std::string& subject,
                                                                                          const std::string& regex);
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(
    const std::string& subject, const std::string& regex, RXRange range);
std::optional<std::vector<std::vector<std::string>>> arrayOfCaptureComponentsMatchedByRegex(
    const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange range, NSError* error);

// Keyed captures of the first match; a capture that took no part leaves its key out. At most
// 62 key and capture pairs are used.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    const RXKeysAndCaptures& withKeysAndCaptures);
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex, RXRange range,
                                                    const RXKeysAndCaptures& withKeysAndCaptures);
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, NSError* error,
                                                    const RXKeysAndCaptures& withKeysAndCaptures);
// The keys and captures as a first key and the arguments that followed it (its capture, then
// key, capture, and so on), as a variadic caller gathers them; a nil key ends the list.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, NSError* error,
                                                    const std::string& withFirstKey, const RXArgumentList& arguments);
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, NSError* error,
                                                    const std::vector<std::string>& withKeys,
                                                    const std::vector<std::int32_t>& forCaptures);

// As above, with ICU's time limit on the matching, in its units of roughly a millisecond of work
// (0: none). Running out raises RXICURegexException (U_REGEX_TIME_OUT), so a pattern that can
// backtrack badly on text from outside gives up instead of holding the caller.
std::optional<Dictionary> dictionaryByMatchingRegex(const std::string& subject, const std::string& regex,
                                                    RXRegexOptions options, RXRange range, std::int32_t timeLimit,
                                                    NSError* error, const RXKeysAndCaptures& withKeysAndCaptures);

// The same for every match.
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(const std::string& subject,
                                                                          const std::string& regex,
                                                                          const RXKeysAndCaptures& withKeysAndCaptures);
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(const std::string& subject,
                                                                          const std::string& regex, RXRange range,
                                                                          const RXKeysAndCaptures& withKeysAndCaptures);
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(const std::string& subject,
                                                                          const std::string& regex,
                                                                          RXRegexOptions options, RXRange range,
                                                                          NSError* error,
                                                                          const RXKeysAndCaptures& withKeysAndCaptures);
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(
    const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange range, NSError* error,
    const std::string& withFirstKey, const RXArgumentList& arguments);
std::optional<std::vector<Dictionary>> arrayOfDictionariesByMatchingRegex(
    const std::string& subject, const std::string& regex, RXRegexOptions options, RXRange range, NSError* error,
    const std::vector<std::string>& withKeys, const std::vector<std::int32_t>& forCaptures);

// The text of the range with every match replaced by the template ("$n" inserts capture n,
// a backslash makes the next character literal).
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const std::string& withString);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const std::string& withString, RXRange range);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const std::string& withString, RXRegexOptions options,
                                                               RXRange range, NSError* error);

// Calls the block for every match, or for every component between matches; true when the
// enumeration finished without error.
bool enumerateStringsMatchedByRegex(const std::string& subject, const std::string& regex, const RXRegexMatchBlock& block);
bool enumerateStringsMatchedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options,
                                    RXRange inRange, NSError* error, RXRegexEnumerationOptions enumerationOptions,
                                    const RXRegexMatchBlock& usingBlock);
// As above, with ICU's time limit on each match step (its units of roughly a millisecond of
// work; 0: none), so that a pattern from outside that backtracks badly gives up instead of
// holding the caller. Running out ends the enumeration: the answer is false, and `error`, when
// given, names U_REGEX_TIME_OUT under RXICURegexErrorNameErrorKey. The matches reported before
// it stay reported.
bool enumerateStringsMatchedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options,
                                    RXRange inRange, std::int32_t timeLimit, NSError* error,
                                    RXRegexEnumerationOptions enumerationOptions, const RXRegexMatchBlock& usingBlock);
bool enumerateStringsSeparatedByRegex(const std::string& subject, const std::string& regex,
                                      const RXRegexMatchBlock& block);
bool enumerateStringsSeparatedByRegex(const std::string& subject, const std::string& regex, RXRegexOptions options,
                                      RXRange inRange, NSError* error, RXRegexEnumerationOptions enumerationOptions,
                                      const RXRegexMatchBlock& usingBlock);

// The text of the range with every match replaced by what the block answers (verbatim).
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               const RXRegexReplaceBlock& usingBlock);
std::optional<std::string> stringByReplacingOccurrencesOfRegex(const std::string& subject, const std::string& regex,
                                                               RXRegexOptions options, RXRange inRange, NSError* error,
                                                               RXRegexEnumerationOptions enumerationOptions,
                                                               const RXRegexReplaceBlock& usingBlock);

// Forgets every cached pattern and converted subject.
void clearStringCache();
// Forgets what is cached about this subject.
void flushCachedRegexData(const std::string& subject);
