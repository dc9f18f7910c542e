/*
 * Packs three bytes into a 24-bit group and writes it as four 6-bit characters, and reverses this
 * when decoding. Encoding goes through the byte version with a wrap width, where zero means no
 * breaks; decoding goes through one lenient loop that skips what is not in the alphabet. The
 * string versions convert to or from bytes around these two.
 */
#include "foundation/NSData+Base64.h"
#include "platform/foundation/UTF8.h"

#include <array>
#include <cstdint>


namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t notInAlphabet = 0xFF;

// Maps an ASCII code to its 6-bit value. Entries start as the marker because 0 is a real value,
// that of 'A'.
constexpr std::array<std::uint8_t, 128> decodingTable() {
    std::array<std::uint8_t, 128> table{};
    for (auto& entry : table) entry = notInAlphabet;
    for (std::uint8_t i = 0; i < 64; ++i) table[std::uint8_t(alphabet[i])] = i;
    return table;
}

}  // namespace

std::optional<std::string> base64EncodedStringWithWrapWidth(const Bytes& data, std::size_t width) {
    if (data.empty()) return std::nullopt;
    // Breaks are tested once per four-character group, so the width must be a multiple of 4; 78
    // becomes 76, and widths 1 to 3 become 0, which means no breaks.
    width -= width % 4;
    std::string out;
    const std::size_t characters = (data.size() + 2) / 3 * 4;
    out.reserve(characters + (width ? (characters / width + 1) * 2 : 0));
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t group = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += alphabet[group >> 6 & 63];
        out += alphabet[group & 63];
        // Adding 2 counts the break about to be written, so a full line is a multiple of width +
        // 2. With width 4, the size is 4 after the first group and 10 after the second, and 6 and
        // 12 both divide by 6.
        if (width && (out.size() + 2) % (width + 2) == 0) out += "\r\n";
    }
    const std::size_t left = data.size() - i;
    if (left == 2) {
        const std::uint32_t group = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8;
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += alphabet[group >> 6 & 63];
        out += '=';
    } else if (left == 1) {
        const std::uint32_t group = std::uint32_t(data[i]) << 16;
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += "==";
    }
    return out;
}

std::optional<std::string> base64EncodedString(const Bytes& data) {
    return base64EncodedStringWithWrapWidth(data, 0);
}

std::optional<Bytes> dataWithBase64EncodedString(std::string_view text) {
    static constexpr std::array<std::uint8_t, 128> table = decodingTable();
    Bytes out;
    // Room for the whole groups plus the at most two bytes a partial group can give.
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int values = 0;
    for (unsigned char c : text) {
        // Non-ASCII characters would not survive the conversion to ASCII: skipped like any
        // other character outside the alphabet.
        if (c >= 128 || table[c] == notInAlphabet) continue;
        group = group << 6 | table[c];
        if (++values == 4) {
            out.push_back(std::uint8_t(group >> 16));
            out.push_back(std::uint8_t(group >> 8));
            out.push_back(std::uint8_t(group));
            group = 0;
            values = 0;
        }
    }
    // Two leftover characters hold 12 bits, of which the top 8 are the byte: "QQ" gives 16 and 16,
    // the group 1040, and 1040 >> 4 is 65, 'A'. Three hold 18 bits, hence the shifts by 10 and 2.
    // A single leftover holds 6 bits, too few for a byte, and is dropped.
    if (values == 2) {
        out.push_back(std::uint8_t(group >> 4));
    } else if (values == 3) {
        out.push_back(std::uint8_t(group >> 10));
        out.push_back(std::uint8_t(group >> 2));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> base64EncodedStringWithWrapWidth(const std::string& text, std::size_t width) {
    return base64EncodedStringWithWrapWidth(Bytes(text.begin(), text.end()), width);
}

std::optional<std::string> base64EncodedString(const std::string& text) {
    return base64EncodedStringWithWrapWidth(text, 0);
}

std::optional<std::string> stringWithBase64EncodedString(std::string_view text) {
    std::optional<Bytes> data = dataWithBase64EncodedString(text);
    if (!data || !isValidUTF8(*data)) return std::nullopt;
    return std::string(data->begin(), data->end());
}

std::optional<std::string> base64DecodedString(const std::string& text) {
    return stringWithBase64EncodedString(text);
}

std::optional<Bytes> base64DecodedData(const std::string& text) {
    return dataWithBase64EncodedString(text);
}
