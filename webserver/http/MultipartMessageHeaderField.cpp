/*
 * Parses one header line into name, value and parameters. initWithData cuts the line at the first
 * colon and the rest at the first semicolon, then gives what follows to parseHeaderValueBytes,
 * which scans it byte by byte and stores each parameter through extractParamValue. Splitting works
 * on views of the raw bytes, and text is decoded to UTF-8 only once a piece is isolated. For
 * "Content-Disposition: form-data; name=\"file\"" the value is "form-data" and params() maps
 * "name" to "file".
 */
#include "webserver/http/MultipartMessageHeaderField.h"

#include <string_view>

#include "webserver/http/HTTPLog.h"
#include "platform/foundation/UTF8.h"

namespace {

bool isBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// Narrows the view without copying, so the result lives only as long as the bytes it came from.
std::span<const std::uint8_t> trimBlanks(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && isBlank(bytes.front())) bytes = bytes.subspan(1);
    while (!bytes.empty() && isBlank(bytes.back())) bytes = bytes.first(bytes.size() - 1);
    return bytes;
}

bool isASCII(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t c : bytes) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The bytes as UTF-8 text, read in the given encoding; none when they are not text in it.
std::optional<std::string> decodeText(std::span<const std::uint8_t> bytes, std::uint64_t encoding) {
    if (encoding == MultipartMessageHeaderField::kISOLatin1StringEncoding) {
        std::string text;
        // Every byte from 0x80 up takes two bytes in UTF-8, so twice the length is the most that
        // can be needed.
        text.reserve(bytes.size() * 2);
        for (std::uint8_t c : bytes) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else {
                // The top two bits go into the lead byte and the low six into the next one: 0xE9
                // becomes 0xC3 0xA9.
                text += static_cast<char>(0xc0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
        return text;
    }
    // Any encoding other than Latin-1 and ASCII is checked as UTF-8, whatever its number. The
    // accepted bytes need no conversion, since ASCII is also valid UTF-8.
    if (encoding == MultipartMessageHeaderField::kASCIIStringEncoding ? !isASCII(bytes) : !isValidUTF8(bytes)) {
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

// A parameter value: quotes around it dropped, decoded, then each backslash removed with the
// character after it kept as it is. None when nothing is left or it does not decode.
std::optional<std::string> extractParamValue(std::span<const std::uint8_t> bytes, std::uint64_t encoding) {
    bytes = trimBlanks(bytes);
    if (!bytes.empty() && bytes.front() == '"') {
        bytes = bytes.subspan(1);
        // An unterminated quote keeps its last character.
        if (!bytes.empty() && bytes.back() == '"') bytes = bytes.first(bytes.size() - 1);
    }
    // An empty quoted value ends here too, so a parameter written as name="" is treated as having
    // no value.
    if (bytes.empty()) return std::nullopt;
    const auto decoded = decodeText(bytes, encoding);
    if (!decoded) return std::nullopt;
    std::string value;
    value.reserve(decoded->size());
    for (std::size_t i = 0; i < decoded->size(); ++i) {
        // Escapes are removed after decoding. In UTF-8 a backslash byte never occurs inside a
        // longer character, so going byte by byte cannot split one. A backslash at the very end is
        // dropped.
        if ((*decoded)[i] == '\\') {
            if (++i == decoded->size()) break;
        }
        value += (*decoded)[i];
    }
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<MultipartMessageHeaderField> MultipartMessageHeaderField::initWithData(std::span<const std::uint8_t> line,
                                                                                     std::uint64_t contentEncoding) {
    // Only the first colon separates, so the value may contain more of them.
    std::size_t colon = 0;
    while (colon < line.size() && line[colon] != ':') ++colon;
    // Without a colon rest stays empty, so subspan is not asked for a position past the end.
    const auto rest = colon < line.size() ? trimBlanks(line.subspan(colon + 1)) : std::span<const std::uint8_t>();
    if (colon == line.size() || rest.empty()) {
        HTTPLogError("MultipartFormDataParser: Bad format.No colon in field header.");
        return std::nullopt;
    }
    const auto name = trimBlanks(line.first(colon));
    if (name.empty() || !isASCII(name)) {
        HTTPLogError("MultipartFormDataParser: Bad MIME header name.");
        return std::nullopt;
    }

    MultipartMessageHeaderField field;
    field.name_.assign(name.begin(), name.end());

    std::size_t semicolon = 0;
    while (semicolon < rest.size() && rest[semicolon] != ';') ++semicolon;
    const auto value = decodeText(trimBlanks(rest.first(semicolon)), contentEncoding);
    if (!value) {
        HTTPLogError("MultipartFormDataParser: Bad MIME header value for header name: '" + field.name_ + "'");
        return std::nullopt;
    }
    field.value_ = *value;
    if (semicolon < rest.size()) {
        // A line that ends in ";" gives empty params, which parse as no parameters and not as an
        // error.
        const auto params = trimBlanks(rest.subspan(semicolon + 1));
        if (!field.parseHeaderValueBytes(params, contentEncoding)) {
            HTTPLogError("MultipartFormDataParser: Bad params for header with name '" + field.name_ + "' and value '" +
                         field.value_ + "'");
            HTTPLogError("MultipartFormDataParser: Params str: " + asASCII(params));
            return std::nullopt;
        }
    }
    return field;
}

// Outside quotes "=" ends a name and ";" ends a value; inside quotes both are plain text.
// Parameters are added to params_ as they are found, so after a false result the earlier ones are
// still there; initWithData then discards the whole field.
bool MultipartMessageHeaderField::parseHeaderValueBytes(std::span<const std::uint8_t> bytes, std::uint64_t encoding) {
    std::size_t start = 0;  // of the current parameter
    std::optional<std::string> pendingName;
    std::size_t valueStart = 0;
    bool inQuotes = false;

    // Call it only while pendingName is set, as valueStart has a meaning only then. A value that
    // cannot be extracted is logged and left out without failing the parse; a repeated key takes
    // the later value.
    auto store = [&](std::size_t end, bool last) {
        const auto value = extractParamValue(bytes.subspan(valueStart, end - valueStart), encoding);
        if (value) {
            params_[*pendingName] = *value;
        } else {
            const std::string message = "MultipartFormDataParser: Failed to exctract paramValue for key " +
                                        *pendingName + " in header " + name_;
            last ? HTTPLogError(message) : HTTPLogWarn(message);
        }
        pendingName.reset();
    };

    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (inQuotes) {
            if (c == '\\') {
                // Stepping over the escaped byte keeps \" from closing the quotes. If the
                // backslash is the last byte, i passes the end and the loop stops.
                ++i;  // the escaped byte is taken as it is
            } else if (c == '"') {
                inQuotes = false;
            }
            continue;
        }
        if (c == '"' && (i == 0 || bytes[i - 1] != '\\')) {
            inQuotes = true;
        } else if (c == '=') {
            // A second "=" in one parameter is refused unless quoted: a=b=c fails, while a="b=c"
            // is accepted.
            if (pendingName) return false;
            const auto name = trimBlanks(bytes.subspan(start, i - start));
            if (name.empty() || !isASCII(name)) return false;
            pendingName = std::string(name.begin(), name.end());
            valueStart = i + 1;
        } else if (c == ';') {
            // "a=1;;b=2" fails at the second ";", whereas a single one at the end, as in "a=1;",
            // is accepted.
            if (!pendingName) {
                HTTPLogError("MultipartFormDataParser: Unexpected ';' when parsing header");
                return false;
            }
            store(i, false);
            start = i + 1;
        }
    }
    if (inQuotes) HTTPLogWarn("MultipartFormDataParser: unterminated quote in header " + name_);
    // The last parameter has no ";" to end it, so it is stored here. An unclosed quote runs to the
    // end as well: a="bc gives bc.
    if (pendingName) store(bytes.size(), true);
    return true;
}

std::string MultipartMessageHeaderField::description() const {
    std::string text = name_ + ":" + value_ + "\n params: {";
    for (const auto& [key, value] : params_) text += "\n    " + key + " = " + value + ";";
    text += params_.empty() ? "}" : "\n}";
    return text;
}
