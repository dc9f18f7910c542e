/*
 * Finds the keywords and comments of a source text by regular expression and paints them.
 * createAttributedString takes its ranges from colourRanges, which builds both patterns and runs
 * each through matches. The keyword pattern is built again at every colouring, while the converted
 * comment pattern is stored back in the record, so asking for ranges changes state. A pass that
 * fails yields no ranges and leaves the other pass unaffected.
 */
#include "Controller/VisualStudio/SyntaxHighlight.h"

#include "foundation/ColorPalette.h"
#include "foundation/UIColor+Palette.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/StringFormat.h"
#include "support/regex/NSString+StringRegexAdditions.h"
#include "support/regex/RXRegexError.h"

namespace {

// The characters a pattern gives a meaning to outside a set.
bool isMetacharacter(char c) {
    switch (c) {
    case '\\': case '^': case '$': case '.': case '|': case '?': case '*': case '+':
    case '(': case ')': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Each metacharacter gets a backslash, so "f(" becomes "f\(". Twice the length is the most this
// can need.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (isMetacharacter(c)) out += '\\';
        out += c;
    }
    return out;
}

void replaceAll(std::string& text, const std::string& what, char with) {
    // The search resumes just after the inserted character, so a replacement is never examined
    // again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        text.replace(at, what.size(), 1, with);
}

}  // namespace

// The keywords "if", "" and "f(" give "\b(if|f\()\b": the empty one is dropped and the one that
// does not compile is escaped.
std::string SyntaxHighlight::keywordPattern(const std::vector<std::string>& keywords) {
    const auto wrapped = [](const std::string& alternatives) { return "\\b(" + alternatives + ")\\b"; };
    const auto joined = [](const std::string& alternatives, const std::string& keyword) {
        return alternatives.empty() ? keyword : alternatives + '|' + keyword;
    };
    std::string alternatives;
    for (const std::string& keyword : keywords) {
        // An empty alternative would match between every two words.
        if (keyword.empty()) continue;
        alternatives = joined(alternatives, isRegexValid(keyword) ? keyword : escaped(keyword));
    }
    if (alternatives.empty()) return {};
    // The whole is tried once first, so the usual list avoids compiling a growing pattern for
    // every keyword below.
    if (isRegexValid(wrapped(alternatives))) return wrapped(alternatives);
    // Keywords that compile alone may still spoil the whole (a "\Q" quoting the rest, a group
    // name given twice): each joins as it is while the pattern still compiles, else literally,
    // else not at all.
    alternatives.clear();
    for (const std::string& keyword : keywords) {
        if (keyword.empty()) continue;
        // With "if" already joined, "\Qx" fails as written because it quotes the closing bracket
        // too; its escaped form "\\Qx" then compiles, giving "\b(if|\\Qx)\b".
        for (const std::string& form : {keyword, escaped(keyword)}) {
            if (const std::string candidate = joined(alternatives, form); isRegexValid(wrapped(candidate))) {
                alternatives = candidate;
                break;
            }
        }
    }
    return alternatives.empty() ? std::string() : wrapped(alternatives);
}

// Converting an already converted pattern changes nothing, which is what lets colourRanges call
// this at every colouring.
std::string SyntaxHighlight::commentPattern(std::string written) {
    replaceAll(written, "\\r", '\r');
    replaceAll(written, "\\n", '\n');
    return written;
}

std::vector<NSRange> SyntaxHighlight::matches(const std::string& text, const std::string& pattern, const char* what) {
    std::vector<NSRange> found;
    const RXRegexMatchBlock collect = [&found](std::int64_t, std::span<const std::string>, std::span<const RXRange> ranges,
                                               bool&) {
        // Range 0 is the whole match. A pattern may match without consuming text, and such a match
        // has nothing to colour.
        if (ranges[0].length > 0) found.push_back(NSRange{std::size_t(ranges[0].location), std::size_t(ranges[0].length)});
    };
    NSError error;
    if (enumerateStringsMatchedByRegex(text, pattern, 0, RXRange::whole(), matchTimeLimit, &error,
                                       RXRegexEnumerationCapturedStringsNotRequired, collect))
        return found;
    // A pattern that does not compile is the bridge's to mend; one that ran out of time is
    // worth a line in the log, once.
    const Value& failure = error.userInfo().get(RXICURegexErrorNameErrorKey);
    const bool gaveUp = failure == Value("U_REGEX_TIME_OUT") || failure == Value("U_REGEX_STACK_OVERFLOW");
    // Both passes share this flag, so once the keyword pass has logged, a comment pass that gives
    // up stays silent. Setting new patterns does not reset it.
    if (gaveUp && !giveUpLogged_) {
        giveUpLogged_ = true;
        logLine(stringWithFormat("Stelvane: the %s pattern gave up (%s) on a text of %zu bytes; its colours are left out",
                                 what, failure.stringValue(), text.size()));
    }
    // Matches collected before the failure are dropped, so the text is never coloured only as far
    // as the pass got.
    return {};
}

SyntaxHighlight::Ranges SyntaxHighlight::colourRanges(const std::string& text) {
    Ranges ranges;
    if (const std::string pattern = keywordPattern(keywords_); !pattern.empty())
        ranges.keywords = matches(text, pattern, "keyword");
    if (!comments_.empty()) {
        comments_ = commentPattern(std::move(comments_));
        ranges.comments = matches(text, comments_, "comment");
    }
    return ranges;
}

NSAttributedString SyntaxHighlight::createAttributedString(const std::string& text) {
    const Ranges ranges = colourRanges(text);
    NSAttributedString coloured(text);
    NSTextAttributes keyword;
    keyword.foregroundColor = colorFromComponents(ColorPalette::blue());
    coloured.addAttributes(keyword, ranges.keywords);
    NSTextAttributes comment;
    comment.foregroundColor = colorFromComponents(ColorPalette::officeGreen());
    // Added last, so that green replaces blue where they overlap. With the pattern "//.*", the
    // text "if // if" has keywords at 0 and 6 and a comment from 3, 5 units long: only the first
    // "if" stays blue.
    coloured.addAttributes(comment, ranges.comments);
    return coloured;
}
