#pragma once

// What a source tab colours: the language's keywords and a comment pattern, both sent by the
// bridge with the file, and a line to select once after the next colouring.
//
// Colouring runs both patterns over the whole text. The keywords become one alternation
// between word boundaries, case-sensitive; a keyword may itself be a pattern, but one that
// would not compile on its own is taken literally, so a single odd entry ("f(") does not stop
// every keyword from being coloured; nor does one that compiles alone but not beside the
// others ("\Qx", which quotes the rest): it is taken literally, or left out. The comment
// pattern comes from the bridge with CR and LF written as backslash-r and backslash-n; the
// first colouring turns them into the characters and keeps the pattern so. Each pass has a
// time limit: a pattern that backtracks for ages on the text (or runs out of backtracking
// stack) gives up, that pass colours nothing and the first such give-up of this record is
// logged. Comments are coloured over keywords.
//
// Ranges count UTF-16 units of the text. Main queue only (it keeps what it logged).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/NSAttributedString.h"

class SyntaxHighlight;
using SyntaxHighlightPtr = std::shared_ptr<SyntaxHighlight>;

class SyntaxHighlight : public Object {
public:
    // ICU's limit for one match step of a pass, in its units (a fifth of a millisecond or so
    // here): ten times what a comment left open at the top of a file of a megabyte takes.
    static constexpr std::int32_t matchTimeLimit = 1000;

    std::string className() const override { return "SyntaxHighlight"; }

    const std::vector<std::string>& keywords() const { return keywords_; }
    void setKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }
    const std::string& comments() const { return comments_; }
    void setComments(std::string comments) { comments_ = std::move(comments); }
    // 0: none; otherwise the 0-based line selected once after the next colouring.
    std::uint64_t highlightLine() const { return highlightLine_; }
    void setHighlightLine(std::uint64_t line) { highlightLine_ = line; }

    // Whether colouring would do anything: a keyword or a comment pattern is set.
    bool hasPatterns() const { return !keywords_.empty() || !comments_.empty(); }

    struct Ranges {
        std::vector<NSRange> keywords;
        std::vector<NSRange> comments;
    };
    // Where the keywords and the comments of the text are.
    Ranges colourRanges(const std::string& text);
    // The plain text with the keywords blue, then the comments office green.
    NSAttributedString createAttributedString(const std::string& text);

    // "\b(k1|k2|...)\b", each keyword as it is when it compiles alone, else escaped; empty
    // entries are left out. "" when no keyword is left.
    static std::string keywordPattern(const std::vector<std::string>& keywords);
    // Written "\r" and "\n" as the characters CR and LF.
    static std::string commentPattern(std::string written);

private:
    // Every match of the pattern, or none at all when the pass could not finish.
    std::vector<NSRange> matches(const std::string& text, const std::string& pattern, const char* what);

    std::vector<std::string> keywords_;
    std::string comments_;
    std::uint64_t highlightLine_ = 0;
    bool giveUpLogged_ = false;
};
