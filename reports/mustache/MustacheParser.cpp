/*
 * Turns a template text into typed tokens with a small state machine and reports them in text
 * order to the delegate. The scan works on byte offsets into one shared string; a token receives
 * that string, the range of the whole tag and the range of its inner content. Text ends where a
 * tag opens, and a tag ends where its closing delimiter occurs. A set-delimiters tag changes what
 * the rest of the pass looks for. parseTemplateName and parsePragma stand apart from the scan and
 * work on tag content passed in by a caller.
 */
#include "reports/mustache/MustacheParser.h"

#include <vector>

#include "reports/mustache/MustacheConfiguration.h"
#include "reports/mustache/MustacheError.h"

namespace {

// The platform's whitespace-and-newline set, on the ASCII range and the common Unicode spaces.
std::size_t whitespaceLengthAt(std::string_view text, std::size_t i) {
    // Answers the byte length of the whitespace character starting at i, or 0 if none starts
    // there. The index must lie inside the text, since this byte is read unchecked.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) == 0x85 ||
                                              static_cast<unsigned char>(text[i + 1]) == 0xA0))
        return 2;
    // substr clips at the end of the text, so a cut-off sequence simply compares unequal and needs
    // no bounds check.
    if (c == 0xE1 && text.substr(i, 3) == "\xE1\x9A\x80") return 3;
    if (c == 0xE2 && i + 2 < text.size()) {
        const unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
        const unsigned char b2 = static_cast<unsigned char>(text[i + 2]);
        // In UTF-8 these are U+2000 to U+200A, the line and paragraph separators U+2028 and
        // U+2029, and U+202F.
        if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        if (b1 == 0x81 && b2 == 0x9F) return 3;
    }
    if (c == 0xE3 && text.substr(i, 3) == "\xE3\x80\x80") return 3;
    return 0;
}

// The result is a view into the argument and lives only as long as the argument's characters do.
std::string_view trimmed(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t n = whitespaceLengthAt(text, start);
        if (!n) break;
        start += n;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back over one character and test it.
        std::size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
        // The character must be whitespace and fill the bytes from begin to end exactly. For "a"
        // followed by C2 A0, end is 3 and begin is 1; the length 2 matches, so end drops to 1.
        if (whitespaceLengthAt(text, begin) != end - begin) break;
        end = begin;
    }
    return text.substr(start, end - start);
}

bool containsWhitespace(std::string_view text) {
    // Stepping by single bytes is enough, because a UTF-8 continuation byte (80 to BF) is never
    // the first byte of a whitespace character.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (whitespaceLengthAt(text, i)) return true;
    return false;
}

std::vector<std::string_view> splitAtWhitespace(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t i = 0, start = 0;
    while (i < text.size()) {
        const std::size_t n = whitespaceLengthAt(text, i);
        if (n) {
            // Pushing only when something lies between start and i keeps runs of blanks from
            // producing empty parts: " <%  %> " gives just "<%" and "%>".
            if (i > start) parts.push_back(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    if (i > start) parts.push_back(text.substr(start, i - start));
    return parts;
}

// The default case means the character is no sigil but already part of the content, so the caller
// must skip a byte only when the answer is not the escaped variable type.
MustacheTokenType typeForSigil(char c) {
    switch (c) {
    case '!': return MustacheTokenTypeComment;
    case '#': return MustacheTokenTypeSectionOpening;
    case '^': return MustacheTokenTypeInvertedSectionOpening;
    case '$': return MustacheTokenTypeOverridableSectionOpening;
    case '/': return MustacheTokenTypeClosing;
    case '>': return MustacheTokenTypePartial;
    case '<': return MustacheTokenTypeOverridablePartial;
    case '%': return MustacheTokenTypePragma;
    case '&': return MustacheTokenTypeUnescapedVariable;
    case '{': return MustacheTokenTypeUnescapedVariable;
    default: return MustacheTokenTypeEscapedVariable;
    }
}

// Start means that no token is pending, at the beginning of the text or right after a tag; the
// other states have one open since tokenStart.
enum class ScanState { Start, Text, Tag, Triple, SetDelimiters };

// The delimiters in force, recomputed after every set-delimiters tag.
struct Delimiters {
    std::string start, end, setStart, setEnd;
    bool triple = false;

    void reset(std::string s, std::string e) {
        start = std::move(s);
        end = std::move(e);
        // The triple form exists only while the delimiters are the standard braces.
        triple = start == "{{" && end == "}}";
        setStart = start + "=";
        setEnd = "=" + end;
    }
};

bool occursAt(std::string_view text, std::size_t i, std::string_view delimiter) {
    // The index must be below text.size(), which also keeps the subtraction from wrapping. An
    // empty delimiter never occurs, so it cannot match everywhere without advancing the scan.
    return !delimiter.empty() && text[i] == delimiter[0] && text.size() - i >= delimiter.size() &&
           text.compare(i, delimiter.size(), delimiter) == 0;
}

}  // namespace

MustacheParser::MustacheParser(const MustacheConfiguration& configuration)
    : tagStartDelimiter_(configuration.tagStartDelimiter()), tagEndDelimiter_(configuration.tagEndDelimiter()) {}

bool MustacheParser::shouldContinueAfterParsingToken(const MustacheTokenPtr& token) {
    // Without a delegate the pass runs to its end.
    return delegate_ ? delegate_->parserShouldContinueAfterParsingToken(*this, token) : true;
}

void MustacheParser::failWithParseErrorAtLine(std::uint64_t line, const std::string& description, const Value& templateID) {
    std::string message = "Parse error at line " + std::to_string(line);
    if (!templateID.isNil()) message += " of template " + templateID.description();
    message += ": " + description;
    if (delegate_) delegate_->parserDidFailWithError(*this, mustacheError(MustacheErrorCodeParseError, message));
}

void MustacheParser::parseTemplateString(const std::optional<std::string>& templateString, const Value& templateID) {
    if (!templateString) {
        if (delegate_)
            delegate_->parserDidFailWithError(
                *this, mustacheError(MustacheErrorCodeTemplateNotFound, "Nil template string can not be parsed."));
        return;
    }
    // The copy gives the tokens a string they can share, independent of the caller's argument.
    parseTemplateString(std::make_shared<const std::string>(*templateString), templateID);
}

void MustacheParser::parseTemplateString(std::shared_ptr<const std::string> shared, const Value& templateID) {
    if (!shared) {
        parseTemplateString(std::optional<std::string>(), templateID);
        return;
    }
    // The view stays valid for the whole pass because the shared parameter keeps the string alive.
    const std::string_view text(*shared);
    Delimiters delimiters;
    delimiters.reset(tagStartDelimiter_, tagEndDelimiter_);

    ScanState state = ScanState::Start;
    // tokenStart and tagLine remember where the open token began, while i and line move on with
    // the scan.
    std::size_t tokenStart = 0;
    std::size_t tagLine = 1;
    std::size_t line = 1;
    std::size_t i = 0;

    auto deliver = [&](MustacheTokenType type, ByteRange range, std::uint64_t tokenLine, ByteRange inner) {
        auto token = MustacheToken::tokenWithType(type, shared, templateID, tokenLine, range);
        token->setTagInnerByteRange(inner);
        return shouldContinueAfterParsingToken(token);
    };

    // Tries the three openings at i; starts the tag and answers true when one occurs.
    auto openTag = [&]() {
        // The longer openings must be tried before the plain one: "{{{" and "{{=" both begin with
        // "{{" and would otherwise be taken for ordinary tags.
        if (delimiters.triple && occursAt(text, i, "{{{")) {
            state = ScanState::Triple;
            tokenStart = i;
            tagLine = line;
            i += 3;
            return true;
        }
        if (occursAt(text, i, delimiters.setStart)) {
            state = ScanState::SetDelimiters;
            tokenStart = i;
            tagLine = line;
            i += delimiters.setStart.size();
            return true;
        }
        if (occursAt(text, i, delimiters.start)) {
            state = ScanState::Tag;
            tokenStart = i;
            tagLine = line;
            i += delimiters.start.size();
            return true;
        }
        return false;
    };

    while (i < text.size()) {
        const char c = text[i];
        switch (state) {
        case ScanState::Start:
            // A line break cannot open a tag here, so it becomes the first character of a text
            // token.
            if (c == '\n') {
                ++line;
                tokenStart = i;
                state = ScanState::Text;
                ++i;
            } else if (!openTag()) {
                tokenStart = i;
                state = ScanState::Text;
                ++i;
            }
            break;
        case ScanState::Text:
            if (c == '\n') {
                ++line;
                ++i;
                break;
            }
            {
                // Both bounds are saved first because openTag overwrites tokenStart and moves i
                // past the opening delimiter.
                const std::size_t textStart = tokenStart;
                const std::size_t textEnd = i;
                if (openTag()) {
                    // The text before the tag goes out before the tag itself, which keeps delivery
                    // in text order. In "Hi {{&x}}" this delivers offset 0, length 3.
                    if (textEnd > textStart &&
                        !deliver(MustacheTokenTypeText, ByteRange{textStart, textEnd - textStart}, line, ByteRange{}))
                        return;
                } else {
                    ++i;
                }
            }
            break;
        case ScanState::Tag:
            if (c == '\n') {
                ++line;
                ++i;
            } else if (occursAt(text, i, delimiters.end)) {
                std::size_t innerStart = tokenStart + delimiters.start.size();
                MustacheTokenType type = MustacheTokenTypeEscapedVariable;
                // An empty tag has no sigil; without this test the first character of the closing
                // delimiter would be read as one.
                if (innerStart < i) {
                    type = typeForSigil(text[innerStart]);
                    if (type != MustacheTokenTypeEscapedVariable) ++innerStart;
                }
                const std::size_t end = i + delimiters.end.size();
                // For "Hi {{&x}}" tokenStart is 3, the sigil moves innerStart from 5 to 6, and i
                // is 7, so the token covers offset 3, length 6, with the inner range at offset 6,
                // length 1.
                if (!deliver(type, ByteRange{tokenStart, end - tokenStart}, tagLine, ByteRange{innerStart, i - innerStart}))
                    return;
                i = end;
                state = ScanState::Start;
            } else {
                ++i;
            }
            break;
        case ScanState::Triple:
            if (c == '\n') {
                ++line;
                ++i;
            } else if (occursAt(text, i, "}}}")) {
                // The braces are three bytes on either side: "{{{x}}}" at offset 0 has length 7
                // and its inner range is offset 3, length 1.
                const std::size_t innerStart = tokenStart + 3;
                const std::size_t end = i + 3;
                if (!deliver(MustacheTokenTypeUnescapedVariable, ByteRange{tokenStart, end - tokenStart}, tagLine,
                             ByteRange{innerStart, i - innerStart}))
                    return;
                i = end;
                state = ScanState::Start;
            } else {
                ++i;
            }
            break;
        case ScanState::SetDelimiters:
            if (c == '\n') {
                ++line;
                ++i;
            } else if (occursAt(text, i, delimiters.setEnd)) {
                const std::size_t innerStart = tokenStart + delimiters.setStart.size();
                const std::vector<std::string_view> parts = splitAtWhitespace(text.substr(innerStart, i - innerStart));
                // Exactly two parts are needed, the new opening and closing delimiters. "{{=<%
                // %>=}}" has the inner text "<% %>" and splits into "<%" and "%>"; any other count
                // ends the pass.
                if (parts.size() != 2) {
                    failWithParseErrorAtLine(line, "Invalid set delimiters tag", templateID);
                    return;
                }
                const std::size_t end = i + delimiters.setEnd.size();
                if (!deliver(MustacheTokenTypeSetDelimiter, ByteRange{tokenStart, end - tokenStart}, tagLine,
                             ByteRange{innerStart, i - innerStart}))
                    return;
                // The switch comes after this tag's end has been computed from the old delimiters.
                // From here on, only the new pair opens and closes tags.
                delimiters.reset(std::string(parts[0]), std::string(parts[1]));
                i = end;
                state = ScanState::Start;
            } else {
                ++i;
            }
            break;
        }
    }

    // At the end of the text an open tag is an error, reported at the line where it began, while
    // pending text is still delivered. In Start nothing is left over, so an empty text yields
    // neither token nor error.
    switch (state) {
    case ScanState::Tag:
    case ScanState::Triple:
    case ScanState::SetDelimiters: failWithParseErrorAtLine(tagLine, "Unclosed Mustache tag", templateID); return;
    case ScanState::Text:
        deliver(MustacheTokenTypeText, ByteRange{tokenStart, text.size() - tokenStart}, line, ByteRange{});
        return;
    case ScanState::Start: return;
    }
}

std::optional<std::string> MustacheParser::parseTemplateName(std::string_view tagContent, bool* empty, NSError* error) {
    // Trimming comes first, so blanks around a name are accepted and only blanks inside it are
    // rejected. On success neither empty nor error is written.
    const std::string_view name = trimmed(tagContent);
    if (name.empty()) {
        if (empty) *empty = true;
        if (error) *error = mustacheError(MustacheErrorCodeParseError, "Missing template name");
        return std::nullopt;
    }
    if (containsWhitespace(name)) {
        if (empty) *empty = false;
        if (error) *error = mustacheError(MustacheErrorCodeParseError, "Invalid template name");
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> MustacheParser::parsePragma(std::string_view tagContent) {
    const std::string_view pragma = trimmed(tagContent);
    if (pragma.empty()) return std::nullopt;
    return std::string(pragma);
}
