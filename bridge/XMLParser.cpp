/*
 * Walks a UTF-8 buffer from front to back and reports what it finds to a weakly held delegate.
 * parse() looks at the byte at position_ and hands control to parseMarkup or parseText, which move
 * position_ past what they consumed, call the delegate and return false on an error. open_ holds
 * the names of the elements still open, so end tags can be matched and text outside the root
 * refused; rootSeen_ keeps out a second root. Errors go through fail(), and an abort asked for in
 * a callback takes effect when control returns to the loop.
 */
#include "bridge/XMLParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The platform's error codes for these cases.
constexpr std::int64_t delegateAbortedParse = 512;
constexpr std::int64_t prematureDocumentEnd = 5;
constexpr std::int64_t invalidCharacter = 9;
constexpr std::int64_t undeclaredEntity = 26;
constexpr std::int64_t unknownEncoding = 32;
constexpr std::int64_t attributeNotStarted = 39;
constexpr std::int64_t lessThanSymbolInAttribute = 38;
constexpr std::int64_t tagNameMismatch = 76;
constexpr std::int64_t extraContent = 108;
constexpr std::int64_t emptyDocument = 4;
constexpr std::int64_t nestingTooDeep = 111;

// Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 letter passes whole without
// being decoded. The argument is unsigned because std::isalpha is undefined for negative values
// other than EOF.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Writes one code point as one to four UTF-8 bytes: 0xE9 becomes 0xC3 0xA9. It does not check the
// code, so the caller must already have refused surrogates and anything above 0x10FFFF.
void appendCodePoint(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool validUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // stray continuation byte.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // A code below the smallest for its length is an overlong form: 0xC0 0x80 decodes to 0 in
        // two bytes, where two bytes must give at least 0x80. Surrogates and codes past 0x10FFFF
        // are refused as well.
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

// text_ is a view into data_, not a second copy, so data_ must stay declared before text_ and must
// not be changed while the parser lives.
XMLParser::XMLParser(Bytes data) : data_(std::move(data)), text_(reinterpret_cast<const char*>(data_.data()), data_.size()) {}

void XMLParser::abortParsing() { aborted_ = true; }

// Counts the newlines before position_ afresh on each call, so the cost grows with the distance
// read. A delegate that asks for it at every element makes a large document slow.
std::int64_t XMLParser::lineNumber() const {
    const std::size_t end = std::min(position_, text_.size());
    return 1 + std::count(text_.begin(), text_.begin() + std::ptrdiff_t(end), '\n');
}

bool XMLParser::fail(std::int64_t code, const std::string& description) {
    // The first error is kept and a later one is ignored. error_ is set before the delegate is
    // called, so parserError() already answers inside that callback. The constant false lets
    // callers write "return fail(...)".
    if (!error_) {
        error_ = NSError(XMLParserErrorDomain, code,
                         Dictionary{{NSLocalizedDescriptionKey, Value(description + " (line " + std::to_string(lineNumber()) + ")")}});
        if (auto delegate = delegate_.lock()) delegate->parseErrorOccurred(*this, *error_);
    }
    return false;
}

bool XMLParser::startsWith(const char* prefix) const { return text_.substr(position_).starts_with(prefix); }

void XMLParser::skipBlanks() {
    while (!atEnd() && isBlank(text_[position_])) ++position_;
}

bool XMLParser::parse() {
    // The state of an earlier run is cleared, so the same parser can parse its buffer again. An
    // abortParsing() made before this point is forgotten.
    position_ = 0;
    open_.clear();
    rootSeen_ = false;
    aborted_ = false;
    error_.reset();
    // Steps over a UTF-8 byte order mark, which would otherwise be read as text outside the root.
    if (text_.starts_with("\xEF\xBB\xBF")) position_ = 3;
    // The whole buffer is checked up front, before the start event, so the later steps can work
    // byte by byte and cut text at '<' or '&' without splitting a character.
    if (!validUTF8(text_)) return fail(invalidCharacter, "The document is not UTF-8 text.");
    if (auto delegate = delegate_.lock()) delegate->parserDidStartDocument(*this);
    while (!atEnd()) {
        if (aborted_) return fail(delegateAbortedParse, "Parsing was aborted.");
        const bool ok = text_[position_] == '<' ? parseMarkup() : parseText();
        if (!ok) return false;
    }
    // Catches an abort made in the callback of the document's last piece, after which the loop
    // does not come round again.
    if (aborted_) return fail(delegateAbortedParse, "Parsing was aborted.");
    if (!open_.empty()) return fail(prematureDocumentEnd, "The document ends inside the element <" + open_.back() + ">.");
    if (!rootSeen_) return fail(emptyDocument, "The document has no root element.");
    if (auto delegate = delegate_.lock()) delegate->parserDidEndDocument(*this);
    return true;
}

bool XMLParser::skipPast(const char* terminator, std::int64_t code, const char* what) {
    const std::size_t end = text_.find(terminator, position_);
    if (end == std::string_view::npos) return fail(code, std::string("Unterminated ") + what + ".");
    position_ = end + std::strlen(terminator);
    return true;
}

bool XMLParser::skipDoctype() {
    // "<!DOCTYPE" ... ">" with an optional internal subset in brackets; quoted text may hold
    // brackets and ">".
    int brackets = 0;
    char quote = 0;
    // The 9 is the length of "<!DOCTYPE". In <!DOCTYPE a [<!ENTITY b ">">]> the first '>' is
    // quoted and the second comes while brackets is 1; the third, after the ']' has brought it
    // back to 0, ends the declaration.
    for (position_ += 9; !atEnd(); ++position_) {
        const char c = text_[position_];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            ++position_;
            return true;
        }
    }
    return fail(prematureDocumentEnd, "Unterminated document type declaration.");
}

bool XMLParser::parseMarkup() {
    if (startsWith("<?")) {
        // The blank after "<?xml" tells the declaration from an instruction whose name merely
        // begins that way, such as "<?xml-stylesheet".
        if (startsWith("<?xml") && position_ + 5 < text_.size() && isBlank(text_[position_ + 5])) {
            const std::size_t end = text_.find("?>", position_);
            if (end == std::string_view::npos) return fail(prematureDocumentEnd, "Unterminated XML declaration.");
            std::string declaration(text_.substr(position_, end - position_));
            // Lower case lets "UTF-8" and "utf-8" compare equal below. ASCII names are accepted
            // too, since ASCII text is also valid UTF-8.
            std::transform(declaration.begin(), declaration.end(), declaration.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            const std::size_t encoding = declaration.find("encoding");
            if (encoding != std::string::npos) {
                const std::size_t quote = declaration.find_first_of("\"'", encoding);
                const std::size_t close = quote == std::string::npos ? quote : declaration.find(declaration[quote], quote + 1);
                const std::string name = close == std::string::npos ? "" : declaration.substr(quote + 1, close - quote - 1);
                if (name != "utf-8" && name != "utf8" && name != "us-ascii" && name != "ascii")
                    return fail(unknownEncoding, "The encoding \"" + name + "\" is not supported.");
            }
        }
        return skipPast("?>", prematureDocumentEnd, "processing instruction");
    }
    if (startsWith("<!--")) return skipPast("-->", prematureDocumentEnd, "comment");
    if (startsWith("<![CDATA[")) {
        if (open_.empty()) return fail(extraContent, "Character data outside the root element.");
        const std::size_t start = position_ + 9;
        const std::size_t end = text_.find("]]>", start);
        if (end == std::string_view::npos) return fail(prematureDocumentEnd, "Unterminated CDATA section.");
        // position_ moves on before the delegate is called, so lineNumber() in the callback gives
        // the line where the section ends. The content is passed as it stands: "&lt;" inside CDATA
        // remains four characters.
        position_ = end + 3;
        if (end > start)
            if (auto delegate = delegate_.lock()) delegate->foundCharacters(*this, std::string(text_.substr(start, end - start)));
        return true;
    }
    if (startsWith("<!DOCTYPE")) {
        if (rootSeen_) return fail(extraContent, "A document type declaration after the root element.");
        return skipDoctype();
    }
    if (startsWith("</")) return parseElementEnd();
    // Whatever else begins with '<' is tried as a start tag, so unknown "<!" markup fails there
    // for want of a name.
    return parseElementStart();
}

// On false neither position_ nor name has changed and no error is recorded; the caller reports it
// in its own words.
bool XMLParser::parseName(std::string& name) {
    const std::size_t start = position_;
    if (atEnd() || !isNameStart(static_cast<unsigned char>(text_[position_]))) return false;
    while (!atEnd() && isNameChar(static_cast<unsigned char>(text_[position_]))) ++position_;
    name.assign(text_.substr(start, position_ - start));
    return true;
}

bool XMLParser::parseElementStart() {
    ++position_;  // '<'
    std::string name;
    if (!parseName(name)) return fail(invalidCharacter, "A tag does not start with a name.");
    if (open_.empty() && rootSeen_) return fail(extraContent, "A second root element <" + name + ">.");
    XMLAttributes attributes;
    for (;;) {
        const std::size_t before = position_;
        skipBlanks();
        if (atEnd()) return fail(prematureDocumentEnd, "The document ends inside the tag <" + name + ">.");
        const char c = text_[position_];
        if (c == '>' || startsWith("/>")) break;
        // No blank was skipped, so this attribute touches what came before it: a="1"b="2" is
        // refused at the b. The test follows the check for the tag's end because <a> needs no
        // blank there.
        if (position_ == before) return fail(attributeNotStarted, "Attributes of <" + name + "> are not separated.");
        std::string attribute;
        if (!parseName(attribute)) return fail(attributeNotStarted, "An attribute of <" + name + "> has no name.");
        skipBlanks();
        if (atEnd() || text_[position_] != '=') return fail(attributeNotStarted, "The attribute " + attribute + " has no value.");
        ++position_;
        skipBlanks();
        if (atEnd() || (text_[position_] != '"' && text_[position_] != '\''))
            return fail(attributeNotStarted, "The value of " + attribute + " is not quoted.");
        const char quote = text_[position_++];
        const std::size_t end = text_.find(quote, position_);
        if (end == std::string_view::npos) return fail(prematureDocumentEnd, "Unterminated value of " + attribute + ".");
        const std::string_view raw = text_.substr(position_, end - position_);
        // Checked on the raw text, before references are decoded, so that "&lt;" may still stand
        // for '<' in a value.
        if (raw.find('<') != std::string_view::npos) return fail(lessThanSymbolInAttribute, "A '<' in the value of " + attribute + ".");
        std::string value;
        if (!decodeReferences(raw, value)) return false;
        for (const auto& [existing, unused] : attributes)
            if (existing == attribute) return fail(attributeNotStarted, "The attribute " + attribute + " is given twice.");
        attributes.emplace_back(std::move(attribute), std::move(value));
        position_ = end + 1;
    }
    const bool empty = text_[position_] == '/';
    position_ += empty ? 2 : 1;
    // Refused before the delegate hears of the element. With 1024 elements open another start tag
    // fails, even an empty one that would not be pushed.
    if (open_.size() >= maximumDepth) return fail(nestingTooDeep, "Elements are nested too deeply.");
    rootSeen_ = true;
    if (auto delegate = delegate_.lock()) delegate->didStartElement(*this, name, attributes);
    // True means no syntax error: parse() sees aborted_ next and reports the abort. The delegate
    // gets no end event for an empty element it aborted in.
    if (aborted_) return true;
    // An empty element gets both events at once and does not enter open_, as no end tag will
    // follow to remove it.
    if (empty) {
        if (auto delegate = delegate_.lock()) delegate->didEndElement(*this, name);
    } else {
        open_.push_back(std::move(name));
    }
    return true;
}

bool XMLParser::parseElementEnd() {
    position_ += 2;
    std::string name;
    if (!parseName(name)) return fail(invalidCharacter, "An end tag does not start with a name.");
    skipBlanks();
    if (atEnd() || text_[position_] != '>') return fail(prematureDocumentEnd, "Unterminated end tag </" + name + ">.");
    ++position_;
    // open_.back() is the innermost open element, so <a><b></a> fails here with b still open.
    if (open_.empty() || open_.back() != name)
        return fail(tagNameMismatch, "The end tag </" + name + "> does not match " + (open_.empty() ? "any element" : "<" + open_.back() + ">") + ".");
    open_.pop_back();
    if (auto delegate = delegate_.lock()) delegate->didEndElement(*this, name);
    return true;
}

bool XMLParser::parseText() {
    // find() answers npos when no '<' is left; the minimum turns that into the end of the buffer.
    const std::size_t end = std::min(text_.find('<', position_), text_.size());
    const std::string_view raw = text_.substr(position_, end - position_);
    position_ = end;
    if (open_.empty()) {
        // The raw text is tested, so a reference to a blank such as "&#32;" is still refused
        // outside the root.
        if (std::all_of(raw.begin(), raw.end(), isBlank)) return true;
        return fail(extraContent, "Text outside the root element.");
    }
    std::string text;
    if (!decodeReferences(raw, text)) return false;
    if (auto delegate = delegate_.lock()) delegate->foundCharacters(*this, text);
    return true;
}

bool XMLParser::decodeReferences(std::string_view raw, std::string& out) {
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t end = raw.find(';', i);
        // A reference may hold at most 11 characters between '&' and ';'. This keeps a lone '&'
        // from being paired with a semicolon far along in the text.
        if (end == std::string_view::npos || end - i > 12) return fail(undeclaredEntity, "An unterminated reference.");
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        static const std::pair<const char*, char> predefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        bool found = false;
        for (const auto& [entity, character] : predefined) {
            if (name == entity) {
                out += character;
                found = true;
            }
        }
        if (!found && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            bool ok = !digits.empty();
            for (char d : digits) {
                const int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                              : hex && std::isxdigit(static_cast<unsigned char>(d)) ? std::tolower(d) - 'a' + 10
                                                                                     : -1;
                // Testing code before the multiplication prevents overflow: at most 0x10FFFF is
                // multiplied, and by 16 that still fits 32 bits. For "#x41" the steps are 4, then
                // 4 * 16 + 1 = 65, the letter A.
                if (v < 0 || code > 0x10FFFF) ok = false;
                else code = code * (hex ? 16 : 10) + std::uint32_t(v);
            }
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return fail(invalidCharacter, "An invalid character reference.");
            appendCodePoint(out, code);
            found = true;
        }
        if (!found) return fail(undeclaredEntity, "The entity \"" + std::string(name) + "\" is not defined.");
        // Continues after the ';', so decoded output is not read again: "&amp;lt;" yields the text
        // "&lt;" and not '<'.
        i = end;
    }
    return true;
}
