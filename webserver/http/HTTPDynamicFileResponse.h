#pragma once

// A text file sent chunked with every "separator key separator" sequence replaced by the
// description of the dictionary's value for that key (UTF-8). A key without a value, or one
// that is not UTF-8, stays as it is. A sequence split between two reads is completed by the
// next one; when the bytes held cannot be handed over yet, more of the file is read first.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "webserver/http/HTTPAsyncFileResponse.h"

class HTTPDynamicFileResponse : public HTTPAsyncFileResponse {
public:
    // A key longer than this is not taken for one: its opening separator is sent as it is, so
    // that a stray separator never makes the response hold the rest of the file.
    static constexpr std::size_t kMaximumKeyLength = 4096;

    static std::shared_ptr<HTTPDynamicFileResponse> initWithFilePath(const std::optional<std::string>& filePath,
                                                                     std::weak_ptr<HTTPConnection> connection,
                                                                     std::string separator,
                                                                     Dictionary replacementDictionary);

    std::uint64_t contentLength() override { return 0; }
    bool isChunked() override { return true; }
    // A chunked response is never asked for a range.
    void setOffset(std::uint64_t) override {}
    bool isDone() override;

protected:
    void processReadBuffer() override;

private:
    HTTPDynamicFileResponse() = default;

    std::string separator_;
    Dictionary replacementDict_;
};
