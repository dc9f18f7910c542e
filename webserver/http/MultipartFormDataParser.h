#pragma once

// A streaming parser for multipart/form-data request bodies. The owner creates one parser per
// body with the boundary from the request's Content-Type, feeds it each portion of the body as
// it arrives, and hears of the preamble, each part's header, the part's content in pieces, the
// end of each part and the epilogue through its delegate, without the body ever being held
// whole: at most the boundary line, or one part header, plus one portion is kept back.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Value.h"
#include "webserver/http/MultipartMessageHeader.h"

// Every method is optional. Data arrive as views valid only during the call: a delegate that
// keeps a piece copies it.
class MultipartFormDataParserDelegate {
public:
    virtual ~MultipartFormDataParserDelegate() = default;
    virtual void processPreambleData(std::span<const std::uint8_t> data) {}
    virtual void processStartOfPartWithHeader(const MultipartMessageHeader& header) {}
    virtual void processContent(std::span<const std::uint8_t> data, const MultipartMessageHeader& header) {}
    virtual void processEndOfPartWithHeader(const MultipartMessageHeader& header) {}
    virtual void processEpilogueData(std::span<const std::uint8_t> data) {}
};

class MultipartFormDataParser {
public:
    // Content transfer encodings.
    static constexpr std::int32_t kContentTransferEncodingUnknown = 0;
    static constexpr std::int32_t kContentTransferEncodingBinary = 3;
    static constexpr std::int32_t kContentTransferEncodingBase64 = 4;
    static constexpr std::int32_t kContentTransferEncodingQuotedPrintable = 5;

    // A part header block longer than this (its closing empty line included) makes the body
    // unusable: without a cap a body that never ends its header would be kept whole.
    static constexpr std::size_t kMaximumPartHeaderLength = 16384;

    // None, with a warning logged, for no boundary or an empty one.
    static std::unique_ptr<MultipartFormDataParser> initWithBoundary(std::optional<std::string> boundary,
                                                                     std::uint64_t formEncoding);

    // Consumes the next portion of the body. False when a part header cannot be taken (the
    // body is then unusable and every later call answers false too); true otherwise.
    bool appendData(std::span<const std::uint8_t> data);

    std::weak_ptr<MultipartFormDataParserDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<MultipartFormDataParserDelegate> delegate) { delegate_ = std::move(delegate); }
    std::uint64_t formEncoding() const { return formEncoding_; }
    void setFormEncoding(std::uint64_t encoding) { formEncoding_ = encoding; }

    // Base64 through base64Decoded, quoted-printable through the decoder below, any other
    // encoding the data unchanged.
    static Bytes decodedDataFromData(std::span<const std::uint8_t> data, std::int32_t encoding);
    // "=" and two hexadecimal digits (either case) give that byte, "=" CR LF (a soft line
    // break) is dropped, every other byte is copied.
    static Bytes decodedDataFromQuotedPrintableData(std::span<const std::uint8_t> data);
    // How many of the last of the first `length` bytes must wait for more data before they can
    // be decoded in the encoding.
    static std::size_t numberOfBytesToLeavePendingWithData(std::span<const std::uint8_t> data, std::size_t length,
                                                           std::int32_t encoding);

private:
    explicit MultipartFormDataParser(std::string boundary, std::uint64_t formEncoding);

    bool fail(const std::string& message);
    void deliverContent(MultipartFormDataParserDelegate& delegate, std::span<const std::uint8_t> data);

    Bytes pendingData_;
    Bytes boundaryData_;  // CR LF "--" boundary
    std::optional<MultipartMessageHeader> currentHeader_;
    bool waitingForCRLF_ = false;
    bool reachedEpilogue_ = false;
    bool processedPreamble_ = false;
    bool checkForContentEnd_ = false;
    bool failed_ = false;
    std::weak_ptr<MultipartFormDataParserDelegate> delegate_;
    std::int32_t currentEncoding_ = kContentTransferEncodingBinary;
    std::uint64_t formEncoding_;
};
