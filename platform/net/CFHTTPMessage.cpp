/*
 * Parses an HTTP/1 message arriving in pieces of any size, builds one from its parts, and writes
 * either back to bytes. Received bytes go through appendBytes, which cuts them into lines and
 * hands each to takeLine; that sends the first non-empty one to takeStartLine and later ones to
 * takeHeaderLine, until an empty line ends the header. From then on bytes are added to the body
 * uninterpreted: no length or transfer coding is looked at. The first error is remembered, and
 * while it stands appendBytes takes nothing more. Header names are matched without regard to ASCII
 * case, and a repeated field is joined into its first occurrence.
 */
#include "platform/net/CFHTTPMessage.h"

#include <cstring>

namespace {

bool isTokenCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

// An empty text is no token, so a header line starting with its colon is refused, as is setting a
// field with an empty name.
bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (!isTokenCharacter(c)) return false;
    }
    return true;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Visible characters, blanks and bytes above ASCII; no other control character.
bool isFieldText(std::string_view text) {
    // Read as unsigned: where char is signed, bytes above ASCII would be negative and fail the
    // control character test.
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t') return false;
        if (c == 0x7f) return false;
    }
    return true;
}

// The result views the caller's storage, so it lives no longer than that. A text of blanks alone
// gives an empty view.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/" digit "." digit
bool isVersion(std::string_view text) {
    // The size is tested first, which keeps the indexes 5 to 7 within the text. "HTTP/1.1" passes;
    // "HTTP/2", with six characters, does not.
    return text.size() == 8 && text.substr(0, 5) == "HTTP/" && isDigit(text[5]) && text[6] == '.' &&
           isDigit(text[7]);
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

// The flag decides which kind of start line takeStartLine will accept from the bytes appended
// later.
CFHTTPMessage CFHTTPMessage::createEmpty(bool isRequest) { return CFHTTPMessage(isRequest); }

CFHTTPMessage CFHTTPMessage::createRequest(std::string method, std::string url, std::string version) {
    CFHTTPMessage message(true);
    message.method_ = std::move(method);
    message.url_ = std::move(url);
    message.version_ = std::move(version);
    // With both flags set the message counts as parsed up to its body, so appendBytes adds
    // straight to the body.
    message.sawStartLine_ = true;
    message.headerComplete_ = true;
    return message;
}

CFHTTPMessage CFHTTPMessage::createResponse(int statusCode, std::optional<std::string> statusDescription,
                                            std::string version) {
    CFHTTPMessage message(false);
    message.statusCode_ = statusCode;
    // Only a missing description gets the standard phrase; one given as an empty string stays
    // empty.
    std::string description = statusDescription ? std::move(*statusDescription)
                                                : std::string(standardReasonPhrase(statusCode));
    // The phrase ends the status line: a line break in it would start forged headers.
    std::erase_if(description, [](char c) { return c == '\r' || c == '\n'; });
    message.statusDescription_ = std::move(description);
    message.version_ = std::move(version);
    message.sawStartLine_ = true;
    message.headerComplete_ = true;
    return message;
}

// Returns false so that callers can record the error and leave in one statement. Fields taken from
// earlier lines stay in the message. Clearing pendingLine_ ends any view into it, so the line
// being parsed must not be read after this.
bool CFHTTPMessage::fail(ParseError error) {
    error_ = error;
    pendingLine_.clear();
    pendingLine_.shrink_to_fit();
    return false;
}

bool CFHTTPMessage::appendBytes(std::string_view bytes) {
    return appendBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// True means only that nothing was wrong so far, not that the header is complete. Fed "GET / HT"
// and then "TP/1.1\r\n", the first call stores 8 bytes in pendingLine_; the second joins them into
// a line of 16 and passes on the 14 before the CR LF.
bool CFHTTPMessage::appendBytes(std::span<const std::uint8_t> bytes) {
    if (error_ != ParseError::None) return false;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t size = bytes.size();
    std::size_t position = 0;
    while (position < size && !headerComplete_) {
        const void* found = std::memchr(data + position, '\n', size - position);
        if (!found) {
            pendingLine_.append(data + position, size - position);
            // Even if the next byte ended the line, it would be longer than allowed.
            if (pendingLine_.size() >= kMaximumLineLength) return fail(ParseError::LineTooLong);
            return true;
        }
        const std::size_t end = static_cast<const char*>(found) - data + 1;
        std::string_view line;
        // A line lying whole in the input is parsed in place; only one split between calls is
        // copied together.
        if (pendingLine_.empty()) {
            line = std::string_view(data + position, end - position);
        } else {
            pendingLine_.append(data + position, end - position);
            line = pendingLine_;
        }
        // Moved on before parsing, so that when this line ends the header, position is already at
        // the first byte of the body.
        position = end;
        // The limit counts the CR LF too.
        if (line.size() > kMaximumLineLength) return fail(ParseError::LineTooLong);
        // Lines end with CR LF; a bare line feed is not a line end.
        if (line.size() < 2 || line[line.size() - 2] != '\r') return fail(ParseError::Malformed);
        line.remove_suffix(2);
        const bool taken = takeLine(line);
        // Only after takeLine, since line may be a view into pendingLine_.
        pendingLine_.clear();
        if (!taken) return false;
    }
    if (headerComplete_ && position < size) body_.insert(body_.end(), bytes.begin() + position, bytes.end());
    return true;
}

// Empty lines ahead of the start line are skipped but still counted, so a stream of them runs into
// the line limit. The start line and folded lines count as well; the empty line that ends the
// header does not.
bool CFHTTPMessage::takeLine(std::string_view line) {
    if (line.empty() && sawStartLine_) {
        headerComplete_ = true;
        pendingLine_.shrink_to_fit();
        return true;
    }
    if (!line.empty()) {
        const bool parsed = sawStartLine_ ? takeHeaderLine(line) : takeStartLine(line);
        if (!parsed) return fail(ParseError::Malformed);
    }
    if (++lines_ > kMaximumHeaderLines) return fail(ParseError::TooManyLines);
    return true;
}

bool CFHTTPMessage::takeStartLine(std::string_view line) {
    if (isRequest_) {
        // method SP request-target SP version, single blanks, nothing else.
        const std::size_t firstSpace = line.find(' ');
        if (firstSpace == std::string_view::npos) return false;
        const std::size_t secondSpace = line.find(' ', firstSpace + 1);
        if (secondSpace == std::string_view::npos) return false;
        const std::string_view method = line.substr(0, firstSpace);
        const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        const std::string_view version = line.substr(secondSpace + 1);
        // A doubled blank after the method leaves the target empty, and a third blank ends up in
        // the version; either way the line is refused. For "GET /a HTTP/1.1" the blanks are at 3
        // and 6, giving "GET", "/a" and "HTTP/1.1".
        if (!isToken(method) || target.empty() || !isVersion(version)) return false;
        for (unsigned char c : target) {
            if (c <= 0x20 || c >= 0x7f) return false;
        }
        // Stored only once the whole line has passed, so a refused line leaves these as they were.
        method_ = method;
        url_ = target;
        version_ = version;
    } else {
        // version SP three digits [SP reason]
        if (line.size() < 12 || !isVersion(line.substr(0, 8)) || line[8] != ' ') return false;
        // A first digit of 0 is refused, which leaves codes from 100 to 999.
        if (!isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11]) || line[9] == '0') return false;
        std::string_view reason;
        // "HTTP/1.1 200" is accepted without a reason, and with a trailing blank the reason is
        // empty.
        if (line.size() > 12) {
            if (line[12] != ' ') return false;
            reason = line.substr(13);
            if (!isFieldText(reason)) return false;
        }
        version_ = line.substr(0, 8);
        statusCode_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
        statusDescription_ = reason;
    }
    sawStartLine_ = true;
    return true;
}

// The line must not be empty, as its first character is read at once; takeLine sees to that.
bool CFHTTPMessage::takeHeaderLine(std::string_view line) {
    if (isBlank(line.front())) {
        // Obsolete folding: the line continues the previous field's value.
        if (!lastField_) return false;
        const std::string_view more = trimBlanks(line);
        if (!isFieldText(more)) return false;
        if (!more.empty()) {
            // Folded pieces are joined by one blank, whatever indentation they had: "a" continued
            // by "   b" becomes "a b". A line of blanks alone adds nothing, and does not end the
            // header.
            std::string& value = fields_[*lastField_].value;
            if (!value.empty()) value += ' ';
            value += more;
        }
        return true;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimBlanks(line.substr(colon + 1));
    // No blank may stand between the name and the colon.
    if (!isToken(name) || !isFieldText(value)) return false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // The name keeps the spelling it first came with. "a" repeated with "b" gives "a, b";
        // repeated with nothing, "a,".
        if (equalsIgnoringCase(fields_[i].name, name)) {
            // No trailing blank even when the repeat is empty, so the joined value reads back.
            fields_[i].value += value.empty() ? "," : ", ";
            fields_[i].value += value;
            // A folded line after a repeat must continue the joined value, not the field added
            // last.
            lastField_ = i;
            return true;
        }
    }
    fields_.push_back({std::string(name), std::string(value)});
    lastField_ = fields_.size() - 1;
    return true;
}

// Gives the first match; takeHeaderLine and setHeaderFieldValue both search before adding, so
// neither adds a name twice. Use the pointer before adding another field.
CFHTTPHeaderField* CFHTTPMessage::findField(std::string_view name) {
    for (auto& field : fields_) {
        if (equalsIgnoringCase(field.name, name)) return &field;
    }
    return nullptr;
}

const CFHTTPHeaderField* CFHTTPMessage::findField(std::string_view name) const {
    // The search itself changes nothing, so both overloads can share it.
    return const_cast<CFHTTPMessage*>(this)->findField(name);
}

std::optional<std::string> CFHTTPMessage::headerFieldValue(std::string_view name) const {
    if (const auto* field = findField(name)) return field->value;
    return std::nullopt;
}

// Replaces the whole value, joined repeats included, where parsing would add to it. Control
// characters other than tab are refused, so a value cannot bring a line break into the serialized
// header; on false the message is unchanged.
bool CFHTTPMessage::setHeaderFieldValue(std::string_view name, std::string_view value) {
    if (!isToken(name) || !isFieldText(value)) return false;
    if (auto* field = findField(name)) {
        field->value = value;
    } else {
        fields_.push_back({std::string(name), std::string(value)});
    }
    return true;
}

Bytes CFHTTPMessage::serializedMessage() const {
    Bytes out;
    std::size_t size = 64 + body_.size();
    // The 4 is for the colon, blank, CR and LF around each field; the 64 above is an allowance for
    // the start line. An estimate too small costs only a reallocation.
    for (const auto& field : fields_) size += field.name.size() + field.value.size() + 4;
    out.reserve(size);
    if (isRequest_) {
        appendText(out, method_);
        appendText(out, " ");
        appendText(out, url_);
        appendText(out, " ");
        appendText(out, version_);
    } else {
        appendText(out, version_);
        appendText(out, " ");
        appendText(out, std::to_string(statusCode_));
        appendText(out, " ");
        // With an empty description the line still keeps the blank after the code, a form
        // takeStartLine reads back.
        appendText(out, statusDescription_);
    }
    appendText(out, "\r\n");
    for (const auto& field : fields_) {
        appendText(out, field.name);
        appendText(out, ": ");
        appendText(out, field.value);
        appendText(out, "\r\n");
    }
    appendText(out, "\r\n");
    // The body goes out as stored; no header field, such as a length, is derived from it.
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

std::string_view CFHTTPMessage::standardReasonPhrase(int statusCode) {
    switch (statusCode) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // An unlisted code, such as 299, gives an empty phrase, which createResponse then uses as the
    // description.
    default: return "";
    }
}
