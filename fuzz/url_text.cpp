// Text from outside through the URL helpers and the string pieces: percent-decoding, splitting
// an address out of the text (whose pattern can backtrack badly), and cutting pieces at
// positions taken from the input. Nothing may crash, every piece must be whole characters of
// the text, and decoding what was encoded must give the text back.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/HTTP.h"
#include "foundation/NSString+Extras.h"
#include "platform/foundation/UTF16.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool isWholeText(const std::string& piece, const std::string& text) {
    return piece.empty() || text.find(piece) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t first = data[0], second = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::optional<std::string> decoded = HTTP::urlDecodedString(text);
    if (decoded) require(HTTP::urlDecodedString(HTTP::urlEncodedString(*decoded)) == decoded);

    // Invalid UTF-8 reaches the pattern as U+FFFD, so only valid text gives parts found verbatim.
    const bool valid = utf8FromUTF16(utf16FromUTF8(text)) == text;
    const Dictionary parts = HTTP::SplitURL(text);
    for (const auto& [key, value] : parts) require(value.isString() && (!valid || isWholeText(value.asString(), text)));

    for (const std::string& piece : {Left(text, first), Right(text, second), ExtSubStringStartFrom(text, first, second)}) {
        require(isWholeText(piece, text));
        if (valid) require(utf8FromUTF16(utf16FromUTF8(piece)) == piece);
    }
    (void)ExtContains(text, Left(text, first));
    return 0;
}
