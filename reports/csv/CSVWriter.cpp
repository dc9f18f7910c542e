#include "reports/csv/CSVWriter.h"

#include <charconv>
#include <cmath>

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
}

CSVWriter::~CSVWriter() {
    closeStream();
    if (converter_) ucnv_close(converter_);
}

const std::optional<NSError>& CSVWriter::streamError() const {
    if (error_ || !stream_) return error_;
    return stream_->streamError();
}

void CSVWriter::writeData(const char* bytes, std::size_t length) {
    if (length == 0 || error_ || !stream_) return;
    buffer_.append(bytes, length);
    if (buffer_.size() >= 64 * 1024) flushBuffer();
}

void CSVWriter::flushBuffer() {
    if (buffer_.empty() || error_ || !stream_) return;
    if (!stream_->write(buffer_.data(), buffer_.size())) error_ = stream_->streamError();
    buffer_.clear();
}

void CSVWriter::writeString(std::string_view text) {
    if (utf8_) {
        writeData(text.data(), text.size());
        return;
    }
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

void CSVWriter::writeDelimiter() { writeString(delimiter_); }

bool CSVWriter::needsQuotes(std::string_view text) const {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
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

void CSVWriter::writeText(std::string_view text) {
    if (currentField_ > 0) writeDelimiter();
    else firstFieldEmpty_ = text.empty();
    if (needsQuotes(text)) {
        scratch_.clear();
        scratch_ += '"';
        for (char c : text) {
            if (c == '"') scratch_ += '"';
            scratch_ += c;
        }
        scratch_ += '"';
        writeString(scratch_);
    } else {
        writeString(text);
    }
    ++currentField_;
}

void CSVWriter::writeField(std::string_view text) { writeText(text); }

void CSVWriter::writeField(const Value& field) {
    char number[64];
    switch (field.type()) {
    case Value::Type::Nil: writeText({}); return;
    case Value::Type::String: writeText(field.asString()); return;
    case Value::Type::Integer: {
        auto end = std::to_chars(number, number + sizeof number, field.asInteger()).ptr;
        writeText(std::string_view(number, std::size_t(end - number)));
        return;
    }
    case Value::Type::Unsigned: {
        auto end = std::to_chars(number, number + sizeof number, field.asUnsigned()).ptr;
        writeText(std::string_view(number, std::size_t(end - number)));
        return;
    }
    case Value::Type::Double:
        if (std::isfinite(field.asDouble())) {
            auto [end, ec] = std::to_chars(number, number + sizeof number, field.asDouble());
            if (ec == std::errc()) {
                writeText(std::string_view(number, std::size_t(end - number)));
                return;
            }
        }
        break;
    default: break;
    }
    writeText(field.description());
}

void CSVWriter::finishLine() {
    // A bare empty line reads back as a record of no fields, or none at all: one empty field
    // is written as an empty quoted text instead.
    if (currentField_ == 1 && firstFieldEmpty_) writeString("\"\"");
    writeString("\n");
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
