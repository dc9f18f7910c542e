// A source tab colours the file the bridge sends with the keywords and the comment pattern
// sent beside it. The input is the keywords (one a line), a NUL, the comment pattern as the
// bridge writes it, a NUL, and the source text. Colouring never crashes; the keywords, each
// taken literally when it would not compile alone, always make a pattern that compiles; every
// coloured range lies inside the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "support/regex/NSString+StringRegexAdditions.h"

namespace {

// The part before the next NUL; the rest after it.
std::string_view nextPart(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    const std::string_view part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> keywords;
    std::string_view lines = nextPart(rest);
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        keywords.emplace_back(lines.substr(0, end));
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    }
    const std::string comments(nextPart(rest));
    const std::string text(rest);

    if (const std::string pattern = SyntaxHighlight::keywordPattern(keywords); !pattern.empty() && !isRegexValid(pattern))
        __builtin_trap();
    SyntaxHighlight highlight;
    highlight.setKeywords(keywords);
    highlight.setComments(comments);
    const std::size_t length = utf16Length(text);
    const SyntaxHighlight::Ranges ranges = highlight.colourRanges(text);
    for (const auto* found : {&ranges.keywords, &ranges.comments})
        for (const NSRange& range : *found)
            if (range.length == 0 || NSMaxRange(range) > length) __builtin_trap();
    // A second colouring of the same record reads the comment pattern it kept.
    (void)highlight.createAttributedString(text);
    return 0;
}
