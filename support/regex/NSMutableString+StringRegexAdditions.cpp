/*
 * Replaces regex matches inside a string in place, with either a template or a block producing the
 * new text. The public overloads fill in defaults and go to one of two helpers, which build a
 * request and run the driver. The driver returns the new text apart from the receiver, and
 * replaceRange then writes it over the range the driver resolved.
 */
#include "support/regex/NSMutableString+StringRegexAdditions.h"

#include "support/regex/RXRegexDriver.h"

namespace {

// Puts `text` in place of the UTF-16 range of the receiver.
void replaceRange(std::string& receiver, RXRange range, const std::string& text) {
    // Range positions count UTF-16 units, not bytes, so the string is converted before it is cut.
    // In "aéb" the "b" is unit 2 but byte 3.
    const std::u16string units = rx_utf16(receiver);
    // A range over the whole string needs no head or tail, so the text is assigned without
    // converting anything back.
    if (range.location == 0 && range.length == units.size()) {
        receiver = text;
        return;
    }
    // The right side is built completely before the assignment, so it still reads the old
    // receiver.
    receiver = rx_utf8(units.data(), std::size_t(range.location)) + text +
               rx_utf8(units.data() + range.end(), units.size() - std::size_t(range.end()));
}

std::int64_t replaceWithTemplate(const char* selector, std::string& receiver, const std::string& regex,
                                 const std::string& replacement, RXRegexOptions options, RXRange range,
                                 NSError* error) {
    RXRegexRequest request;
    request.caller = {"NSMutableString", selector, false};
    // The flag marks the in-place form; the copying functions for NSString send RXReplaceAllOp
    // without it.
    request.op = RXReplaceAllOp | RXReplaceInPlaceFlag;
    request.regex = &regex;
    request.options = options;
    request.subject = &receiver;
    request.range = range;
    request.replacement = &replacement;
    request.error = error;
    const RXRegexResult result = rx_performRegexOp(request);
    // The request points at the receiver, so it is written only after the driver has returned. The
    // resolved range is used because the caller's may be RXRange::whole().
    if (result.present && result.replacedCount >= 1) replaceRange(receiver, result.resolvedRange, result.replaced);
    // An absent result is a failure and becomes -1, which keeps it apart from a count of 0.
    return result.present ? result.replacedCount : -1;
}

std::int64_t replaceWithBlock(const char* selector, std::string& receiver, const std::string& regex,
                              RXRegexOptions options, RXRange range, NSError* error,
                              RXRegexEnumerationOptions enumerationOptions, const RXRegexReplaceBlock& block) {
    RXEnumerationRequest request;
    request.caller = {"NSMutableString", selector, false};
    request.op = RXCapturesArrayOp;
    request.regex = &regex;
    request.options = options;
    request.subject = &receiver;
    request.range = range;
    request.kind = RXBlockEnumerationReplaceOp;
    request.enumerationOptions = enumerationOptions;
    request.error = error;
    request.replaceBlock = &block;
    const RXEnumerationResult result = rx_performEnumerationUsingBlock(request);
    // Three conditions guard the write: no error, at least one replacement, and a text to
    // dereference.
    if (result.errorFree && result.count >= 1 && result.replaced)
        replaceRange(receiver, result.resolvedRange, *result.replaced);
    // The driver's count is handed on as it is; unlike the template helper, no -1 is put in here.
    return result.count;
}

}  // namespace

std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, const std::string& withString) {
    return replaceWithTemplate("replaceOccurrencesOfRegex:withString:", receiver, regex, withString, 0, RXRange::whole(),
                               nullptr);
}
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, const std::string& withString,
                                       RXRange range) {
    return replaceWithTemplate("replaceOccurrencesOfRegex:withString:range:", receiver, regex, withString, 0, range,
                               nullptr);
}
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, const std::string& withString,
                                       RXRegexOptions options, RXRange range, NSError* error) {
    return replaceWithTemplate("replaceOccurrencesOfRegex:withString:options:range:error:", receiver, regex, withString,
                               options, range, error);
}
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex,
                                       const RXRegexReplaceBlock& usingBlock) {
    return replaceWithBlock("replaceOccurrencesOfRegex:usingBlock:", receiver, regex, 0, RXRange::whole(), nullptr, 0,
                            usingBlock);
}
std::int64_t replaceOccurrencesOfRegex(std::string& receiver, const std::string& regex, RXRegexOptions options,
                                       RXRange inRange, NSError* error, RXRegexEnumerationOptions enumerationOptions,
                                       const RXRegexReplaceBlock& usingBlock) {
    return replaceWithBlock("replaceOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:", receiver,
                            regex, options, inRange, error, enumerationOptions, usingBlock);
}
