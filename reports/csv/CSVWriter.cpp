#include "reports/csv/CSVWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace {

std::string utf8Of(char16_t c) {
    char16_t unit = (c >= 0xD800 && c <= 0xDFFF) ? u'\uFFFD' : c;
    std::string out;
    if (unit < 0x80) {
        out += char(unit);
    } else if (unit < 0x800) {
        out += char(0xC0 | (unit >> 6));
        out += char(0x80 | (unit & 0x3F));
    } else {
        out += char(0xE0 | (unit >> 12));
        out += char(0x80 | ((unit >> 6) & 0x3F));
        out += char(0x80 | (unit & 0x3F));
    }
    return out;
}

// The shortest text that reads back as the value, as std::to_chars writes it, for the values a
// grid mostly holds: a few decimals and at most 15 significant digits, written without an
// exponent. Up to 15 digits, one decimal text alone stands for each double, so the first count
// of decimals that reads back is the shortest. Answers the end of the text, or nullptr for any
// other value, which std::to_chars writes.
char* writeFewDecimals(char* out, double value) {
    static constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15)) return nullptr;  // zero, NaN, infinities and the far ends
    for (int decimals = 0; decimals < 10; ++decimals) {
        const double scaled = magnitude * powers[decimals];
        if (!(scaled < 1e15)) return nullptr;
        const auto digits = std::int64_t(scaled + 0.5);  // signed: one instruction each way
        // Far from a whole number (by more than the product's rounding): not this count. Else
        // the division, exact but slow, decides.
        if (std::fabs(scaled - double(digits)) > scaled * 0x1p-50) continue;
        if (double(digits) / powers[decimals] != magnitude) continue;

        char text[24];
        const auto length = int(std::to_chars(text, text + sizeof text, digits).ptr - text);
        int significant = length;
        while (decimals == 0 && significant > 1 && text[significant - 1] == '0') --significant;
        // With an exponent ("1.5e+06") or without ("1500000"): std::to_chars takes the shorter,
        // the one without on a tie.
        const int exponent = length - 1 - decimals;
        const int withExponent = significant + (significant > 1 ? 1 : 0) + 2 + (exponent >= 100 || exponent <= -100 ? 3 : 2);
        const int without = decimals == 0 ? length : length > decimals ? length + 1 : 2 + decimals;
        if (without > withExponent) return nullptr;

        if (value < 0) *out++ = '-';
        if (decimals == 0) return std::copy(text, text + length, out);
        if (length > decimals) {
            out = std::copy(text, text + length - decimals, out);
            *out++ = '.';
            return std::copy(text + length - decimals, text + length, out);
        }
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, decimals - length, '0');
        return std::copy(text, text + length, out);
    }
    return nullptr;
}

NSError encodingError(const std::string& encoding, const char* what) {
    return NSError::withDescription("NSCocoaErrorDomain", 517, std::string(what) + " \"" + encoding + "\".");
}

}  // namespace

std::shared_ptr<CSVWriter> CSVWriter::forWritingToCSVFile(std::string path) {
    return std::make_shared<CSVWriter>(CSVOutputStream::toFile(std::move(path)), "UTF-8", u',');
}

CSVWriter::CSVWriter(std::shared_ptr<CSVOutputStream> stream, std::string encoding, char16_t delimiter)
    : stream_(std::move(stream)), streamEncoding_(std::move(encoding)) {
    if (!stream_) {
        error_ = NSError::withDescription("NSPOSIXErrorDomain", 22, "There is no stream to write to.");
        return;
    }
    if (!stream_->isOpen()) stream_->open();
    delimiter_ = utf8Of(delimiter);

    UErrorCode status = U_ZERO_ERROR;
    // Alias 0 is the converter's own name: "UTF-8" for every spelling of it.
    const char* canonical = ucnv_getAlias(streamEncoding_.c_str(), 0, &status);
    utf8_ = status == U_ZERO_ERROR && canonical && std::string_view(canonical) == "UTF-8";
    if (!utf8_) {
        status = U_ZERO_ERROR;
        converter_ = ucnv_open(streamEncoding_.c_str(), &status);
        if (U_FAILURE(status)) {
            converter_ = nullptr;
            error_ = encodingError(streamEncoding_, "Unknown text encoding");
            return;
        }
        // The byte-order mark is what encoding "a" yields beyond half of what "aa" yields.
        char one[32], two[32];
        status = U_ZERO_ERROR;
        const int32_t a = ucnv_fromUChars(converter_, one, sizeof one, u"a", 1, &status);
        const int32_t aa = ucnv_fromUChars(converter_, two, sizeof two, u"aa", 2, &status);
        if (U_SUCCESS(status) && aa != 2 * a && 2 * a > aa) {
            bomLength_ = std::size_t(2 * a - aa);
            writeData(one, bomLength_);
        }
    }
    illegalByte_[uint8_t('\n')] = illegalByte_[uint8_t('\v')] = illegalByte_[uint8_t('\f')] = true;
    illegalByte_[uint8_t('\r')] = illegalByte_[uint8_t('"')] = true;
    illegalByte_[uint8_t(delimiter_[0])] = true;
    illegalByte_[0xC2] = illegalByte_[0xE2] = true;
    quietByte_ = delimiter_[0] == 'a' ? 'b' : 'a';
    plainNumbers_ = utf8_ && delimiter_.size() == 1 && std::string_view("0123456789+-.eE").find(delimiter_[0]) == std::string_view::npos;
}

CSVWriter::~CSVWriter() {
    closeStream();
    if (converter_) ucnv_close(converter_);
}

const std::optional<NSError>& CSVWriter::streamError() const {
    if (error_ || !stream_) return error_;
    return stream_->streamError();
}

void CSVWriter::writeDataPastBlock(const char* bytes, std::size_t length) {
    flushBuffer();
    if (length < kBlockLength) {
        std::memcpy(block_.get(), bytes, length);
        used_ = length;
    } else if (!error_ && stream_ && !stream_->write(bytes, length)) {
        error_ = stream_->streamError();
    }
}

void CSVWriter::flushBuffer() {
    // After a failure, or once the stream is gone, what was gathered is dropped.
    const std::size_t used = std::exchange(used_, 0);
    if (used == 0 || error_ || !stream_) return;
    if (!stream_->write(block_.get(), used)) error_ = stream_->streamError();
}

void CSVWriter::writeConverted(std::string_view text) {
    if (!converter_ || error_) return;
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    utf16_.resize(text.size() + 1);
    u_strFromUTF8WithSub(utf16_.data(), int32_t(utf16_.size()), &units, text.data(), int32_t(text.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status)) {
        error_ = encodingError(streamEncoding_, "Cannot convert text to");
        return;
    }
    std::string bytes(std::size_t(units) * 4 + 16, '\0');
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(converter_, bytes.data(), int32_t(bytes.size()), utf16_.data(), units, &status);
    if (U_FAILURE(status)) {
        error_ = encodingError(streamEncoding_, "Cannot convert text to");
        return;
    }
    const std::size_t skip = std::min<std::size_t>(bomLength_, std::size_t(n));
    writeData(bytes.data() + skip, std::size_t(n) - skip);
}

bool CSVWriter::needsQuotes(std::string_view text) const {
    // Eight bytes at a time while none is a control below U+000E, a quote, the delimiter's first
    // byte or the first byte of U+0085, U+2028 or U+2029 (0xC2, 0xE2); byte by byte from the
    // first word holding one. (Each test says exactly whether any byte of the word is one.)
    constexpr std::uint64_t ones = 0x0101010101010101, highBits = 0x8080808080808080;
    const std::uint64_t quotes = ones * std::uint8_t('"');
    const std::uint64_t delimiters = ones * std::uint8_t(delimiter_[0]);
    const auto hasZeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highBits; };
    const auto suspicious = [&](std::uint64_t word) {
        const std::uint64_t below0E = (word - ones * 0x0E) & ~word & highBits;
        return (below0E | hasZeroByte(word ^ quotes) | hasZeroByte(word ^ delimiters) | hasZeroByte(word ^ (ones * 0xC2)) |
                hasZeroByte(word ^ (ones * 0xE2))) != 0;
    };
    const char* bytes = text.data();
    const std::size_t length = text.size();
    const auto load32 = [](const char* from) {
        std::uint32_t word;
        std::memcpy(&word, from, 4);
        return std::uint64_t(word);
    };
    if (length >= 8) {
        std::size_t start = 0;
        for (; start + 8 <= length; start += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + start, 8);
            if (suspicious(word)) return needsQuotesFrom(text, start);
        }
        if (start == length) return false;
        // The last eight bytes, some of them looked at already.
        std::uint64_t word;
        std::memcpy(&word, bytes + length - 8, 8);
        return suspicious(word) && needsQuotesFrom(text, start);
    }
    // A short text as one word: its bytes, some twice, filled up with one that needs no quotes.
    std::uint64_t word;
    if (length >= 4) {
        word = load32(bytes) | load32(bytes + length - 4) << 32;
    } else if (length > 0) {
        word = std::uint8_t(bytes[0]) | std::uint64_t(std::uint8_t(bytes[length / 2])) << 8 |
               std::uint64_t(std::uint8_t(bytes[length - 1])) << 16 | (ones * std::uint8_t(quietByte_)) << 24;
    } else {
        return false;
    }
    return suspicious(word) && needsQuotesFrom(text, 0);
}

bool CSVWriter::needsQuotesFrom(std::string_view text, std::size_t start) const {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = start; i < n; ++i) {
        if (!illegalByte_[p[i]]) continue;
        const std::uint8_t c = p[i];
        if (c == 0xC2) {
            if (i + 1 < n && p[i + 1] == 0x85) return true;  // U+0085
            if (delimiter_[0] == char(0xC2) && text.substr(i, delimiter_.size()) == delimiter_) return true;
            continue;
        }
        if (c == 0xE2) {
            if (i + 2 < n && p[i + 1] == 0x80 && (p[i + 2] == 0xA8 || p[i + 2] == 0xA9)) return true;  // U+2028, U+2029
            if (delimiter_[0] == char(0xE2) && text.substr(i, delimiter_.size()) == delimiter_) return true;
            continue;
        }
        if (c >= 0x80) {
            if (text.substr(i, delimiter_.size()) == delimiter_) return true;
            continue;
        }
        return true;
    }
    return false;
}

void CSVWriter::writeQuoted(std::string_view text) {
    writeByte('"');
    while (const void* quote = std::memchr(text.data(), '"', text.size())) {
        const std::size_t through = std::size_t(static_cast<const char*>(quote) - text.data()) + 1;
        writeData(text.data(), through);
        writeByte('"');
        text.remove_prefix(through);
    }
    writeData(text.data(), text.size());
    writeByte('"');
}

void CSVWriter::writeText(std::string_view text) {
    if (currentField_ > 0) writeDelimiter();
    else firstFieldEmpty_ = text.empty();
    if (!needsQuotes(text)) {
        writeString(text);
    } else if (utf8_) {
        writeQuoted(text);
    } else {
        scratch_.clear();
        scratch_ += '"';
        for (char c : text) {
            if (c == '"') scratch_ += '"';
            scratch_ += c;
        }
        scratch_ += '"';
        writeString(scratch_);
    }
    ++currentField_;
}

void CSVWriter::writeField(std::string_view text) { writeText(text); }

void CSVWriter::writeField(const Value& field) {
    const Value::Type type = field.type();
    if (type == Value::Type::String) {
        writeText(field.asString());
        return;
    }
    if (type == Value::Type::Nil) {
        writeText({});
        return;
    }
    if ((type == Value::Type::Integer || type == Value::Type::Unsigned || type == Value::Type::Double) && writeNumber(field)) return;
    writeText(field.description());
}

bool CSVWriter::writeNumber(const Value& field) {
    // Written where it is gathered when no character of a number is the delimiter; else as text,
    // quoted where it must be.
    char text[64];
    char* start = text;
    if (plainNumbers_) {
        if (kBlockLength - used_ < sizeof text) flushBuffer();
        start = block_.get() + used_ + (currentField_ > 0 ? 1 : 0);
    }
    char* end = nullptr;
    switch (field.type()) {
    case Value::Type::Integer: end = std::to_chars(start, start + 32, field.asInteger()).ptr; break;
    case Value::Type::Unsigned: end = std::to_chars(start, start + 32, field.asUnsigned()).ptr; break;
    default: {
        const double value = field.asDouble();
        end = writeFewDecimals(start, value);
        if (!end && std::isfinite(value)) {
            const auto written = std::to_chars(start, start + 32, value);
            if (written.ec == std::errc()) end = written.ptr;
        }
        if (!end) return false;
    }
    }
    if (!plainNumbers_) {
        writeText(std::string_view(text, std::size_t(end - text)));
        return true;
    }
    if (currentField_ > 0) block_[used_] = delimiter_[0];
    else firstFieldEmpty_ = false;
    used_ = std::size_t(end - block_.get());
    ++currentField_;
    return true;
}

void CSVWriter::finishLine() {
    // A bare empty line reads back as a record of no fields, or none at all: one empty field
    // is written as an empty quoted text instead.
    if (currentField_ == 1 && firstFieldEmpty_) writeString("\"\"");
    if (utf8_) writeByte('\n');
    else writeString("\n");
    currentField_ = 0;
}

void CSVWriter::finishLineIfNecessary() {
    if (currentField_ != 0) finishLine();
}

void CSVWriter::writeLineOfFields(const Array& fields) {
    finishLineIfNecessary();
    for (const Value& field : fields) writeField(field);
    finishLine();
}

void CSVWriter::writeComment(std::string_view comment) {
    finishLineIfNecessary();
    // Split at every line break: U+000A to U+000D, U+0085, U+2028, U+2029.
    std::size_t start = 0;
    std::size_t i = 0;
    auto emit = [&](std::size_t end) {
        scratch_.assign("#");
        scratch_.append(comment.substr(start, end - start));
        scratch_ += '\n';
        writeString(scratch_);
    };
    while (i < comment.size()) {
        const auto c = std::uint8_t(comment[i]);
        std::size_t breakLength = 0;
        if (c >= 0x0A && c <= 0x0D) breakLength = 1;
        else if (c == 0xC2 && i + 1 < comment.size() && std::uint8_t(comment[i + 1]) == 0x85) breakLength = 2;
        else if (c == 0xE2 && i + 2 < comment.size() && std::uint8_t(comment[i + 1]) == 0x80 &&
                 (std::uint8_t(comment[i + 2]) == 0xA8 || std::uint8_t(comment[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength) {
            emit(i);
            i += breakLength;
            start = i;
        } else {
            ++i;
        }
    }
    emit(comment.size());
}

bool CSVWriter::closeStream() {
    if (!stream_) return !error_;
    flushBuffer();
    const bool closed = stream_->close();
    if (!closed && !error_) error_ = stream_->streamError();
    stream_.reset();
    return closed && !error_;
}
