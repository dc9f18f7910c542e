// Replacement templates are handed to ICU's template expander as given. The first byte picks
// a pattern; the rest is the template, then (after a NUL) the subject. A bad template may
// raise; it must never crash.

#include <cstdint>
#include <string>

#include "platform/foundation/NSException.h"
#include "support/regex/NSMutableString+StringRegexAdditions.h"
#include "support/regex/NSString+StringRegexAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* patterns[] = {"(\\w+)-(\\w+)", "x*", "(a)|(b)", "(?<name>\\d+)", ".", "(\\p{L}+)(\\s*)"};
    const std::string pattern = patterns[data[0] % (sizeof patterns / sizeof *patterns)];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string replacement = rest.substr(0, nul);
    std::string subject = nul == std::string::npos ? std::string("left-right a b 42 caf\xc3\xa9") : rest.substr(nul + 1);
    try {
        NSError error;
        (void)stringByReplacingOccurrencesOfRegex(subject, pattern, replacement, 0, RXRange::whole(), &error);
        (void)replaceOccurrencesOfRegex(subject, pattern, replacement);
        // The template as a pattern, too.
        (void)componentsSeparatedByRegex(subject, replacement, 0, RXRange::whole(), &error);
    } catch (const NSException&) {
    }
    return 0;
}
