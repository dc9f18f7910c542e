/*
 * Maps the platform's encoding numbers to names and converters, and turns bytes in one of them
 * into UTF-8 text and back. One table, searched by number or by name, drives the lookups; a second
 * table of aliases only widens the search by name. UTF-8 and, when decoding, ISO Latin 1 are
 * handled by hand, while the other encodings go through a pair of ICU converters opened for each
 * call. Nothing is kept between calls.
 */
#include "platform/net/NSStringEncoding.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <unicode/ucnv.h>

namespace {

// One row per encoding. ianaName has to be in lower case, because a search lowers only the wanted
// name and then compares exactly.
struct KnownEncoding {
    NSStringEncoding encoding;
    const char* ianaName;       // the name written out
    const char* icuName;        // the converter that reads and writes it
    const char* localizedName;  // what messages call it
};

// First entry of an encoding is its IANA name.
constexpr KnownEncoding knownEncodings[] = {
    {NSUTF8StringEncoding, "utf-8", "UTF-8", "Unicode (UTF-8)"},
    {NSISOLatin1StringEncoding, "iso-8859-1", "ISO-8859-1", "Western (ISO Latin 1)"},
    {NSASCIIStringEncoding, "us-ascii", "US-ASCII", "Western (ASCII)"},
    {NSJapaneseEUCStringEncoding, "euc-jp", "EUC-JP", "Japanese (EUC)"},
    {NSShiftJISStringEncoding, "shift_jis", "Shift_JIS", "Japanese (Shift JIS)"},
    {NSISOLatin2StringEncoding, "iso-8859-2", "ISO-8859-2", "Central European (ISO Latin 2)"},
    {NSUnicodeStringEncoding, "utf-16", "UTF-16", "Unicode (UTF-16)"},
    {NSWindowsCP1251StringEncoding, "windows-1251", "windows-1251", "Cyrillic (Windows)"},
    {NSWindowsCP1252StringEncoding, "windows-1252", "windows-1252", "Western (Windows Latin 1)"},
    {NSWindowsCP1253StringEncoding, "windows-1253", "windows-1253", "Greek (Windows)"},
    {NSWindowsCP1254StringEncoding, "windows-1254", "windows-1254", "Turkish (Windows Latin 5)"},
    {NSWindowsCP1250StringEncoding, "windows-1250", "windows-1250", "Central European (Windows Latin 2)"},
    {NSUTF16BigEndianStringEncoding, "utf-16be", "UTF-16BE", "Unicode (UTF-16BE)"},
    {NSUTF16LittleEndianStringEncoding, "utf-16le", "UTF-16LE", "Unicode (UTF-16LE)"},
    {NSUTF32StringEncoding, "utf-32", "UTF-32", "Unicode (UTF-32)"},
    {NSUTF32BigEndianStringEncoding, "utf-32be", "UTF-32BE", "Unicode (UTF-32BE)"},
    {NSUTF32LittleEndianStringEncoding, "utf-32le", "UTF-32LE", "Unicode (UTF-32LE)"},
};

// A further spelling accepted when a name is read, also in lower case. Aliases are not given out:
// "latin1" reads as the encoding that is written "iso-8859-1".
struct Alias {
    const char* name;
    NSStringEncoding encoding;
};

// Each encoding named here has a row in knownEncodings too, so what an alias yields can be passed
// to find().
constexpr Alias aliases[] = {
    {"utf8", NSUTF8StringEncoding},        {"latin1", NSISOLatin1StringEncoding},
    {"iso_8859-1", NSISOLatin1StringEncoding}, {"l1", NSISOLatin1StringEncoding},
    {"ascii", NSASCIIStringEncoding},      {"x-sjis", NSShiftJISStringEncoding},
    {"cp1252", NSWindowsCP1252StringEncoding}, {"cp1251", NSWindowsCP1251StringEncoding},
    {"cp1250", NSWindowsCP1250StringEncoding}, {"latin2", NSISOLatin2StringEncoding},
};

// The result points into the static table and stays valid for the whole run; null means the number
// has no row.
const KnownEncoding* find(NSStringEncoding encoding) {
    for (const auto& known : knownEncodings)
        if (known.encoding == encoding) return &known;
    return nullptr;
}

// Closes the converter on each way out of the functions below, early failures included.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's default callbacks put a substitute in place of what they cannot convert. The stop
// callbacks make the conversion report an error instead, which convert() relies on to be strict.
Converter strictConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One test covers both calls above: an ICU function does nothing when the status already holds
    // a failure, so the first error survives.
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

// Converts strictly: a byte sequence or character the other side cannot take fails.
std::optional<std::string> convert(const char* data, std::size_t length, const char* fromName, const char* toName) {
    Converter from = strictConverter(fromName);
    Converter to = strictConverter(toName);
    if (!from || !to) return std::nullopt;
    // Room for the worst growth: an ASCII letter of one byte takes four in UTF-32, and the 16
    // extra hold a byte order mark. Three letters get 28 bytes.
    std::string out(length * 4 + 16, '\0');
    char* target = out.data();
    const char* source = data;
    UErrorCode status = U_ZERO_ERROR;
    // Without pivot pointers ICU uses a buffer of its own, which requires the flush argument to be
    // true. Flushing also makes a sequence cut off at the end of the input an error.
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, data + length, nullptr, nullptr,
                   nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(std::size_t(target - out.data()));
    return out;
}

}  // namespace

std::optional<NSStringEncoding> NSStringEncodingFromIANACharSetName(std::string_view name) {
    const std::string wanted = lowercased(name);
    for (const auto& known : knownEncodings)
        if (wanted == known.ianaName) return known.encoding;
    // Reached only when no IANA name matched, so a row's own name wins over an alias.
    for (const auto& alias : aliases)
        if (wanted == alias.name) return alias.encoding;
    return std::nullopt;
}

std::string IANACharSetNameFromNSStringEncoding(NSStringEncoding encoding) {
    const KnownEncoding* known = find(encoding);
    return known ? known->ianaName : "";
}

std::string localizedNameOfStringEncoding(NSStringEncoding encoding) {
    const KnownEncoding* known = find(encoding);
    return known ? known->localizedName : "";
}

std::optional<std::string> stringFromBytes(const std::uint8_t* bytes, std::size_t length, NSStringEncoding encoding) {
    // The bytes are already in the target form: they are checked, then copied unchanged.
    if (encoding == NSUTF8StringEncoding) {
        if (!isValidUTF8(bytes, length)) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }
    // Each byte is the code point of its character, so no input can fail here.
    if (encoding == NSISOLatin1StringEncoding) {
        std::string out;
        out.reserve(length);
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t c = bytes[i];
            if (c < 0x80) {
                out += char(c);
            } else {
                // 0xe9 becomes 0xc0 | 3 = 0xc3, then 0x80 | 0x29 = 0xa9.
                out += char(0xc0 | (c >> 6));
                out += char(0x80 | (c & 0x3f));
            }
        }
        return out;
    }
    const KnownEncoding* known = find(encoding);
    if (!known) return std::nullopt;
    return convert(reinterpret_cast<const char*>(bytes), length, known->icuName, "UTF-8");
}

std::optional<Bytes> bytesFromString(std::string_view text, NSStringEncoding encoding) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // The text is expected to be UTF-8 already and is copied as it stands.
    if (encoding == NSUTF8StringEncoding) return Bytes(data, data + text.size());
    const KnownEncoding* known = find(encoding);
    if (!known) return std::nullopt;
    // Latin 1 goes through ICU in this direction, because characters above U+00FF have no form in
    // it and must make the conversion fail.
    auto converted = convert(text.data(), text.size(), "UTF-8", known->icuName);
    if (!converted) return std::nullopt;
    return Bytes(converted->begin(), converted->end());
}
