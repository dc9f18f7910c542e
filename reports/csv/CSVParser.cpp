/*
 * Turns a byte stream into CSV events for a delegate. The constructor settles the encoding,
 * decode() appends whole characters to text_ as UTF-8, and parse() walks that text record by
 * record, loading more through ensure() as nextIndex_ reaches its end. Text before keepFrom_ is
 * finished and may be dropped by compact(), which shifts the stored indexes, so positions held in
 * locals can be stale after a call that loads. Stream and decoding failures wait in inputError_
 * until the text ahead of them is parsed; syntax errors go to error_ and stop the parse.
 */
#include "reports/csv/CSVParser.h"

#include <cstdio>
#include <cstring>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/UTF8.h"

namespace {

// Also the amount of finished text from which compact() drops it, whatever the size of the rest.
constexpr std::size_t kChunk = 64 * 1024;
// Bytes looked at when the encoding has to be guessed.
constexpr std::size_t kSniffBytes = 512;

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Leaves line breaks out, so that skipWhitespace() cannot run on into the next record.
bool isWhitespace(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the longest prefix made of whole, valid UTF-8 sequences. `invalid` tells whether
// what follows is wrong (rather than a sequence cut short by the end of the bytes).
std::size_t validUTF8Prefix(const std::uint8_t* p, std::size_t n, bool* invalid) {
    std::size_t i = 0;
    *invalid = false;
    while (i < n) {
        // Passes over eight ASCII bytes at a time; a byte with its top bit set makes the masked
        // word non-zero and leaves it to the check below.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const std::uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        // Bounds for the second byte, which some lead bytes narrow: E0 and F0 would otherwise
        // allow overlong forms, ED surrogates, and F4 values above U+10FFFF.
        std::uint8_t low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) length = 3, low = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) length = 3;
        else if (c == 0xED) length = 3, high = 0x9F;
        else if (c == 0xF0) length = 4, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) length = 4, high = 0x8F;
        else {
            *invalid = true;
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            // The bytes 61 E2 82 return 1 with invalid still false, so the caller can keep E2 82
            // for the next chunk.
            if (i + k >= n) return i;  // cut short
            const std::uint8_t b = p[i + k];
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) {
                *invalid = true;
                return i;
            }
        }
        i += length;
    }
    return i;
}

std::string characterText(char32_t c) {
    std::string out;
    appendUTF8(out, c);
    return out;
}

// Removes whitespace and line breaks from both ends, a whole character at a time. The text must be
// valid UTF-8, since the decoder reads following bytes without checking the length.
std::string_view trimmed(std::string_view text) {
    auto decodeForward = [&](std::size_t i, std::size_t* length) -> char32_t {
        const auto c = std::uint8_t(text[i]);
        if (c < 0x80) return *length = 1, c;
        if (c < 0xE0) return *length = 2, char32_t(((c & 0x1F) << 6) | (std::uint8_t(text[i + 1]) & 0x3F));
        if (c < 0xF0)
            return *length = 3, char32_t(((c & 0x0F) << 12) | ((std::uint8_t(text[i + 1]) & 0x3F) << 6) |
                                         (std::uint8_t(text[i + 2]) & 0x3F));
        return *length = 4, char32_t(((c & 0x07) << 18) | ((std::uint8_t(text[i + 1]) & 0x3F) << 12) |
                                     ((std::uint8_t(text[i + 2]) & 0x3F) << 6) | (std::uint8_t(text[i + 3]) & 0x3F));
    };
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length;
        const char32_t c = decodeForward(begin, &length);
        if (!isWhitespace(c) && !isLineBreak(c)) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Goes back over continuation bytes to the lead byte, so that E3 80 80 (U+3000) is decoded
        // and dropped as one character.
        std::size_t start = end - 1;
        while (start > begin && (std::uint8_t(text[start]) & 0xC0) == 0x80) --start;
        std::size_t length;
        const char32_t c = decodeForward(start, &length);
        if (!isWhitespace(c) && !isLineBreak(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

[[noreturn]] void raiseParameter(const std::string& what) {
    NSException::raise(NSInternalInconsistencyException, what);
}

}  // namespace

// Naming the encoding turns off the guess in the constructor, which uses the pointer only while it
// runs, so a local string will do.
std::shared_ptr<CSVParser> CSVParser::withCSVString(std::string text) {
    std::string encoding = "UTF-8";
    return std::make_shared<CSVParser>(CSVInputStream::fromMemory(std::move(text)), &encoding, u',');
}

// Without an encoding the constructor guesses one from the first bytes.
std::shared_ptr<CSVParser> CSVParser::withContentsOfCSVFile(std::string path) {
    return std::make_shared<CSVParser>(CSVInputStream::fromFile(std::move(path)), nullptr, u',');
}

// A bad parameter raises an exception, while a failure of the stream or the decoder is kept in
// inputError_ for parse() to report. When usedEncoding points to an empty string, the guess is
// written back to it.
CSVParser::CSVParser(std::shared_ptr<CSVInputStream> stream, std::string* usedEncoding, char16_t delimiter)
    : stream_(std::move(stream)), delimiter_(delimiter) {
    if (!stream_) raiseParameter("Invalid parameter not satisfying: stream");
    if (delimiter == 0) raiseParameter("Invalid parameter not satisfying: delimiter");
    if (isLineBreak(delimiter)) raiseParameter("The field delimiter may not be a newline");
    if (delimiter == u'"') raiseParameter("The field delimiter may not be a double quote");
    if (delimiter == u'#') raiseParameter("The field delimiter may not be an octothorpe");

    if (!stream_->open()) {
        NSError error = NSError::withDescription(CSVParserErrorDomain, CSVParserErrorReadFailed, "The data could not be read.");
        if (stream_->streamError()) error.mutableUserInfo().set(NSUnderlyingErrorKey, Value(stream_->streamError()->description()));
        inputError_ = std::move(error);
    }
    delimiterText_ = characterText((delimiter >= 0xD800 && delimiter <= 0xDFFF) ? 0xFFFD : delimiter);

    std::size_t dropped = 0;
    std::int64_t firstRead = 0;
    bool sniffed = false;
    if (usedEncoding && !usedEncoding->empty()) {
        streamEncoding_ = *usedEncoding;
    } else {
        sniffed = true;
        readBuffer_.resize(kChunk);
        // These bytes serve the guess and then the parse, since the stream offers no way back.
        firstRead = inputError_ ? 0 : stream_->read(readBuffer_.data(), readBuffer_.size());
        if (firstRead < 0) {
            if (!inputError_) inputError_ = stream_->streamError();
            firstRead = 0;
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(readBuffer_.data());
        const auto n = std::size_t(firstRead);
        streamEncoding_ = "UTF-8";
        // Longer marks are tested before shorter ones: FF FE 00 00 for UTF-32LE also begins with
        // FF FE, the mark of UTF-16LE. The count in dropped keeps the mark out of the decoded
        // text.
        if (n >= 4 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) streamEncoding_ = "UTF-32BE", dropped = 4;
        else if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) streamEncoding_ = "UTF-32LE", dropped = 4;
        else if (n >= 4 && b[0] == 0x1B && b[1] == 0x24 && b[2] == 0x29 && b[3] == 0x43) streamEncoding_ = "ISO-2022-KR", dropped = 4;
        else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) streamEncoding_ = "UTF-16BE", dropped = 2;
        else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) streamEncoding_ = "UTF-16LE", dropped = 2;
        else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) streamEncoding_ = "UTF-8", dropped = 3;
        else if (n > 0) {
            bool invalid = false;
            // A character cut by the end of the sample leaves at most 3 bytes over and does not
            // speak against UTF-8. A bad sequence beyond the sample is found later, as a decoding
            // error.
            const std::size_t sniffed = std::min(n, kSniffBytes);
            const std::size_t valid = validUTF8Prefix(b, sniffed, &invalid);
            if (invalid || sniffed - valid > 3) {
                logLine("unable to determine stream encoding; assuming MacOSRoman");
                streamEncoding_ = "macintosh";
            }
        }
        totalBytesRead_ += std::uint64_t(firstRead);
        if (usedEncoding) *usedEncoding = streamEncoding_;
    }
    // Has to come before the first decode(), which chooses its path by utf8Input_ and converter_.
    openDecoder();
    if (firstRead > std::int64_t(dropped)) decode(readBuffer_.data() + dropped, std::size_t(firstRead) - dropped, false);
    if (sniffed && firstRead == 0) endOfStream_ = true;
    if (endOfStream_) decode(nullptr, 0, true);

    // Bytes at which the fast scan of an unquoted field stops to look closer. C2 and E2 are the
    // lead bytes of U+0085 (C2 85) and of U+2028 and U+2029 (E2 80 A8 and E2 80 A9).
    for (unsigned c : {0x00u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, unsigned('"'), 0xC2u, 0xE2u}) special_[c] = true;
    special_[std::uint8_t(delimiterText_[0])] = true;
}

// The stream is closed here even when the caller still holds a reference to it.
CSVParser::~CSVParser() {
    if (stream_) stream_->close();
    if (converter_) ucnv_close(converter_);
}

void CSVParser::openDecoder() {
    UErrorCode status = U_ZERO_ERROR;
    // Alias 0 is the converter's own name: "UTF-8" for every spelling of it.
    const char* canonical = ucnv_getAlias(streamEncoding_.c_str(), 0, &status);
    // UTF-8 input gets no ICU converter, because text_ is UTF-8 as well and decode() only has to
    // validate it.
    utf8Input_ = U_SUCCESS(status) && canonical && std::string_view(canonical) == "UTF-8";
    if (utf8Input_) return;
    // ICU calls return at once when handed a failure status, so one left by the alias lookup would
    // keep the converter from opening.
    status = U_ZERO_ERROR;
    converter_ = ucnv_open(streamEncoding_.c_str(), &status);
    if (U_SUCCESS(status)) {
        // Makes bad bytes an error; by default ICU substitutes a character and goes on.
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status)) {
        if (converter_) ucnv_close(converter_);
        converter_ = nullptr;
        if (!inputError_)
            inputError_ = NSError::withDescription(CSVParserErrorDomain, CSVParserErrorInvalidEncoding,
                                                   "Unknown text encoding \"" + streamEncoding_ + "\".");
        // Keeps loadMore() from reading bytes that nothing can decode.
        endOfStream_ = true;
    }
}

void CSVParser::appendUTF16(const char16_t* units, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUTF8(text_, c);
    }
}

// Good text ahead of a bad sequence is still added, so the records before it reach the delegate,
// and the error then ends the input. With flush set no bytes follow, which makes an incomplete
// character an error.
void CSVParser::decode(const char* bytes, std::size_t length, bool flush) {
    if (inputError_ && !converter_ && !utf8Input_) return;
    if (utf8Input_) {
        if (inputError_ && pending_.empty() && length == 0) return;
        const char* data = bytes;
        std::size_t size = length;
        if (!pending_.empty()) {
            // pending_ holds the start of a character cut by the previous chunk: C3 kept from
            // before and A9 at the start of this one join to U+00E9.
            if (bytes) pending_.append(bytes, length);
            data = pending_.data();
            size = pending_.size();
        }
        bool invalid = false;
        const std::size_t valid = validUTF8Prefix(reinterpret_cast<const std::uint8_t*>(data), size, &invalid);
        text_.append(data, valid);
        // Copied before the swap, because data may point into pending_ itself.
        std::string rest(data + valid, size - valid);
        pending_.swap(rest);
        if (invalid || (flush && !pending_.empty())) {
            if (!inputError_)
                inputError_ = NSError::withDescription(CSVParserErrorDomain, CSVParserErrorInvalidEncoding,
                                                       "The data is not valid " + streamEncoding_ + " text.");
            pending_.clear();
            endOfStream_ = true;
        }
        return;
    }
    if (!converter_) return;
    char16_t units[4096];
    const char* source = bytes ? bytes : "";
    const char* limit = source + length;
    // Each pass converts up to 4096 units and moves source forward; an overflow status means that
    // more output is waiting.
    for (;;) {
        UChar* target = reinterpret_cast<UChar*>(units);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter_, &target, reinterpret_cast<UChar*>(units) + 4096, &source, limit, nullptr, flush, &status);
        // A pair cut by the end of the output waits for its second half.
        std::size_t produced = std::size_t(reinterpret_cast<char16_t*>(target) - units);
        appendUTF16(units, produced);
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) {
            if (!inputError_)
                inputError_ = NSError::withDescription(CSVParserErrorDomain, CSVParserErrorInvalidEncoding,
                                                       "The data is not valid " + streamEncoding_ + " text.");
            endOfStream_ = true;
        }
        break;
    }
}

void CSVParser::compact() {
    // Erasing moves the rest of the text, so it waits until 64 KB or at least half of the text is
    // finished. Of 100000 bytes, 40000 finished ones stay for now, while 50000 are dropped.
    if (keepFrom_ == 0 || (keepFrom_ < kChunk && keepFrom_ * 2 < text_.size())) return;
    const std::size_t k = keepFrom_;
    text_.erase(0, k);
    // Indexes left from a finished field may lie before the cut; they become 0 instead of wrapping
    // around.
    auto shift = [k](std::size_t& index) { index = index >= k ? index - k : 0; };
    shift(nextIndex_);
    shift(fieldStart_);
    shift(contentStart_);
    keepFrom_ = 0;
}

bool CSVParser::loadMore() {
    if (endOfStream_) return false;
    compact();
    readBuffer_.resize(kChunk);
    const std::int64_t n = stream_->read(readBuffer_.data(), readBuffer_.size());
    if (n < 0) {
        // Recorded before the flush below, so that a character cut off by the failed read does not
        // show up as an encoding error instead.
        if (!inputError_) {
            NSError error = NSError::withDescription(CSVParserErrorDomain, CSVParserErrorReadFailed, "The data could not be read.");
            if (stream_->streamError())
                error.mutableUserInfo().set(NSUnderlyingErrorKey, Value(stream_->streamError()->description()));
            inputError_ = std::move(error);
        }
        endOfStream_ = true;
        decode(nullptr, 0, true);
        return false;
    }
    // The flush may still add text, so the caller has to look at the size of text_ again although
    // the stream has ended.
    if (n == 0) {
        endOfStream_ = true;
        decode(nullptr, 0, true);
        return true;
    }
    totalBytesRead_ += std::uint64_t(n);
    decode(readBuffer_.data(), std::size_t(n), false);
    return true;
}

// The loop ends because each round either takes in bytes or sets endOfStream_. False means that
// fewer bytes than asked for are left. Loading can change nextIndex_, so it must be read again
// after the call.
bool CSVParser::ensure(std::size_t bytes) {
    while (text_.size() < nextIndex_ + bytes) {
        if (endOfStream_) return false;
        loadMore();
    }
    return true;
}

// compact() does not know the caller's runStart, so it is carried over as a distance from
// nextIndex_: with 70000 bytes dropped, a run at 70000 and nextIndex_ at 70500 become 0 and 500.
// The run must not begin before keepFrom_.
bool CSVParser::ensureKeepingRun(std::size_t bytes, std::size_t& runStart) {
    const std::size_t runOffset = nextIndex_ - runStart;
    const bool more = ensure(bytes);
    runStart = nextIndex_ - runOffset;
    return more;
}

// The index has to be at the first byte of a character; the bytes after it are present because
// text_ gains whole characters. E2 82 AC gives (2 << 12) | (2 << 6) | 0x2C = 0x20AC.
char32_t CSVParser::characterAt(std::size_t i, std::size_t* length) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text_.data());
    const std::uint8_t c = p[i];
    if (c < 0x80) return *length = 1, c;
    if (c < 0xE0) return *length = 2, char32_t(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
    if (c < 0xF0) return *length = 3, char32_t(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
    return *length = 4,
           char32_t(((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F));
}

// Returns 0 at the end of the input. A zero character in the text looks the same to the callers
// and ends the parse too.
char32_t CSVParser::peekCharacter() {
    if (!ensure(1)) return 0;
    std::size_t length;
    return characterAt(nextIndex_, &length);
}

char32_t CSVParser::peekPeekCharacter() {
    if (!ensure(1)) return 0;
    std::size_t length;
    characterAt(nextIndex_, &length);
    // One byte past the current character is enough, since the next one arrives whole.
    if (!ensure(length + 1)) return 0;
    return characterAt(nextIndex_ + length, &length);
}

void CSVParser::advance() {
    if (!ensure(1)) return;
    std::size_t length;
    characterAt(nextIndex_, &length);
    nextIndex_ += length;
}

void CSVParser::parse() {
    // Holding the lock for the whole parse keeps the delegate alive, so the raw pointer stays
    // valid during the callbacks. Without a delegate the text is parsed with no callbacks.
    const std::shared_ptr<CSVParserDelegate> delegate = delegate_.lock();
    activeDelegate_ = delegate.get();
    if (activeDelegate_) activeDelegate_->parserDidBeginDocument(*this);
    currentRecord_ = 0;
    while (parseRecord()) {
    }
    // An input failure counts only once the text decoded before it is used up, and it does not
    // replace a syntax error.
    if (!error_ && !cancelled_ && inputError_ && nextIndex_ >= text_.size()) error_ = inputError_;
    if (activeDelegate_) {
        // The delegate gets one closing call, either the failure or the end of the document; a
        // cancelled parse gets the latter.
        if (error_ && !cancelled_) activeDelegate_->parserDidFailWithError(*this, *error_);
        else activeDelegate_->parserDidEndDocument(*this);
    }
    activeDelegate_ = nullptr;
}

// Comments ahead of the record are read first and do not raise the record number. The result tells
// whether another record follows, which takes a line break and no error. Empty text still gives
// record 1 with a single empty field.
bool CSVParser::parseRecord() {
    while (recognizesComments_ && peekCharacter() == U'#') parseComment();
    if (!cancelled_) {
        fieldIndex_ = 0;
        ++currentRecord_;
        if (activeDelegate_) activeDelegate_->parserDidBeginLine(*this, currentRecord_);
    }
    while (parseField() && parseDelimiter()) {
    }
    const bool newline = parseNewline();
    if (!cancelled_ && activeDelegate_) activeDelegate_->parserDidEndLine(*this, currentRecord_);
    return newline && !error_;
}

// Takes a whole run of breaks, so CR LF counts as one and blank lines make no records: "a\n\nb"
// has two.
bool CSVParser::parseNewline() {
    if (cancelled_ || !isLineBreak(peekCharacter())) return false;
    while (isLineBreak(peekCharacter())) advance();
    keepFrom_ = nextIndex_;
    return true;
}

void CSVParser::parseComment() {
    advance();  // "#"
    fieldStart_ = nextIndex_;
    for (;;) {
        const char32_t c = peekCharacter();
        // The character after a backslash is skipped unseen, so an escaped line feed does not end
        // the comment.
        if (recognizesBackslashesAsEscapes_ && c == U'\\') {
            advance();
            advance();
            continue;
        }
        if (c == 0 || isLineBreak(c)) {
            if (!cancelled_) {
                if (activeDelegate_)
                    activeDelegate_->parserDidReadComment(
                        *this, std::string_view(text_).substr(fieldStart_, nextIndex_ - fieldStart_));
                keepFrom_ = nextIndex_;
            }
            parseNewline();
            return;
        }
        advance();
    }
}

void CSVParser::skipWhitespace() {
    for (;;) {
        const char32_t c = peekCharacter();
        // The delimiter may itself be whitespace, such as a tab, and has to be left for
        // parseDelimiter().
        if (c == delimiter_ || !isWhitespace(c)) return;
        advance();
    }
}

// False means that the parse was cancelled or a quoted field never closed; neither delivers a
// field.
bool CSVParser::parseField() {
    if (cancelled_) return false;
    sanitizedField_.clear();
    fieldStart_ = nextIndex_;
    if (stripsLeadingAndTrailingWhitespace_) skipWhitespace();
    if (peekCharacter() == U'"') {
        if (!parseEscapedField()) return false;
        // Allows spaces between the closing quote and the delimiter, which parseDelimiter() would
        // otherwise reject.
        if (stripsLeadingAndTrailingWhitespace_) skipWhitespace();
        endField(true);
        return true;
    }
    parseUnescapedField();
    if (stripsLeadingAndTrailingWhitespace_) skipWhitespace();
    endField(false);
    return true;
}

bool CSVParser::parseEscapedField() {
    const bool escapes = recognizesBackslashesAsEscapes_;
    const bool sanitize = sanitizesFields_;
    ++nextIndex_;  // the opening quote
    sanitizedIsSpan_ = false;
    std::size_t runStart = nextIndex_;
    // The field is gathered in runs between escapes, so one without any is copied in a single
    // piece.
    auto appendRun = [&](std::size_t end) {
        if (sanitize && end > runStart) sanitizedField_.append(text_, runStart, end - runStart);
    };
    for (;;) {
        // Fetched anew in each round, because loading can move the characters of text_.
        const auto* p = reinterpret_cast<const std::uint8_t*>(text_.data());
        std::size_t i = nextIndex_;
        const std::size_t n = text_.size();
        while (i < n && p[i] != '"' && p[i] != 0 && !(escapes && p[i] == '\\')) ++i;
        if (i == n) {
            nextIndex_ = i;
            if (!ensureKeepingRun(1, runStart)) break;
            continue;
        }
        nextIndex_ = i;
        if (p[i] == 0) break;
        if (p[i] == '\\') {
            // Stores what stands before the backslash; the next run starts at the escaped
            // character, so the backslash itself is left out.
            appendRun(i);
            ++nextIndex_;
            const bool more = ensure(1);
            runStart = nextIndex_;
            if (!more || text_[nextIndex_] == 0) break;
            advance();
            continue;
        }
        // A double quote: doubled, it stands for one; alone, it closes the field.
        const bool more = ensureKeepingRun(2, runStart);
        if (more && text_[nextIndex_ + 1] == '"') {
            // For "a""b" this stores a" and skips the second quote; the last run then adds b,
            // giving a"b.
            appendRun(nextIndex_ + 1);
            nextIndex_ += 2;
            runStart = nextIndex_;
            continue;
        }
        break;
    }
    // Reached at the closing quote or where the text stops; the check below tells the two apart.
    appendRun(nextIndex_);
    if (peekCharacter() == U'"') {
        advance();
        return true;
    }
    failAtEndOfInput(CSVParserErrorUnterminatedQuotedField,
                     "The input ended inside a quoted field (record " + std::to_string(currentRecord_) + ", field " +
                         std::to_string(fieldIndex_ + 1) + ").");
    return false;
}

// As long as no backslash escape turns up, the field stays a span of text_ and nothing is copied.
void CSVParser::parseUnescapedField() {
    const bool escapes = recognizesBackslashesAsEscapes_;
    const bool sanitize = sanitizesFields_;
    special_[std::uint8_t('\\')] = escapes;
    contentStart_ = nextIndex_;
    sanitizedIsSpan_ = true;
    std::size_t runStart = nextIndex_;
    for (;;) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(text_.data());
        std::size_t i = nextIndex_;
        const std::size_t n = text_.size();
        while (i < n && !special_[p[i]]) ++i;
        if (i == n) {
            nextIndex_ = i;
            if (!ensureKeepingRun(1, runStart)) break;
            continue;
        }
        nextIndex_ = i;
        const std::uint8_t c = p[i];
        // A marked lead byte need not begin a line break: with a comma as delimiter, E2 82 AC
        // stops the scan, proves to be U+20AC and is passed over.
        if (c >= 0x80) {
            std::size_t length;
            const char32_t character = characterAt(i, &length);
            if (isLineBreak(character) || character == delimiter_) break;
            nextIndex_ += length;
            continue;
        }
        if (c == '\\' && escapes) {
            // From here on the field is no longer one span, so its pieces go to sanitizedField_:
            // a\,b is stored as a and then ,b.
            if (sanitize) sanitizedField_.append(text_, runStart, i - runStart);
            sanitizedIsSpan_ = false;
            ++nextIndex_;
            const bool more = ensure(1);
            runStart = nextIndex_;
            if (!more || text_[nextIndex_] == 0) break;
            advance();
            continue;
        }
        // A quote within an unquoted field also stops the scan here, and parseDelimiter() then
        // reports it as unexpected.
        break;
    }
    if (!sanitizedIsSpan_ && sanitize) sanitizedField_.append(text_, runStart, nextIndex_ - runStart);
    if (sanitizedIsSpan_) {
        // contentStart_ may have moved with the text; the span is the run itself.
        contentStart_ = runStart;
    }
}

// The view handed to the delegate points into text_ or sanitizedField_, which both change as
// parsing goes on, so a delegate must copy what it wants to keep.
void CSVParser::endField(bool escaped) {
    if (cancelled_) return;
    std::string_view text;
    if (sanitizesFields_) {
        text = sanitizedIsSpan_ ? std::string_view(text_).substr(contentStart_, nextIndex_ - contentStart_)
                                : std::string_view(sanitizedField_);
        // Whitespace inside quotes is part of the field and stays.
        if (!escaped && stripsLeadingAndTrailingWhitespace_) text = trimmed(text);
    } else {
        // Without sanitizing, the field is the raw text, with its quotes and backslashes.
        text = std::string_view(text_).substr(fieldStart_, nextIndex_ - fieldStart_);
        if (stripsLeadingAndTrailingWhitespace_) text = trimmed(text);
    }
    if (activeDelegate_) activeDelegate_->parserDidReadField(*this, text, fieldIndex_);
    // The field has been delivered, so compact() may drop its text from now on.
    keepFrom_ = nextIndex_;
    ++fieldIndex_;
}

// After a delimiter at the end of a line, the next parseField() delivers an empty field, so "a,"
// has two fields.
bool CSVParser::parseDelimiter() {
    const char32_t c = peekCharacter();
    if (c == delimiter_) {
        advance();
        return true;
    }
    if (c == 0 || isLineBreak(c)) return false;
    char description[160];
    // The text "a"b with a comma as delimiter gets here at b, and the message ends with: but got
    // 'b' (0x62).
    std::snprintf(description, sizeof description, "Unexpected delimiter. Expected '%s' (0x%X), but got '%s' (0x%X)",
                  delimiterText_.c_str(), unsigned(delimiter_), characterText(c).c_str(), unsigned(c));
    error_ = NSError::withDescription(CSVParserErrorDomain, CSVParserErrorUnexpectedDelimiter, description);
    return false;
}

void CSVParser::failAtEndOfInput(std::int64_t code, const std::string& description) {
    if (error_) return;
    // The quote may be open only because reading or decoding broke off, so that cause is reported
    // instead.
    if (inputError_ && nextIndex_ >= text_.size()) error_ = inputError_;
    else error_ = NSError::withDescription(CSVParserErrorDomain, code, description);
}
