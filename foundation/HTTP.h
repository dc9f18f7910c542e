#pragma once

// Percent-encoding of URL parts and splitting a web address into its parts.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class HTTP {
public:
    // The text's UTF-8 bytes with everything but letters, digits, "-", ".", "_", "~" and the
    // apostrophe percent-escaped ("a b/c'" gives "a%20b%2Fc'"), so it fits in any URL part.
    static std::string urlEncodedString(std::string_view text);
    // The text with its percent escapes replaced; nothing when an escape is not "%" and two
    // hex digits or the result is not UTF-8.
    static std::optional<std::string> urlDecodedString(std::string_view text);
    // The parts of the first http or https address in the text, under "protocol", "user",
    // "password", "host", "port" and "path", each only when the address has it. Empty when
    // there is no address, and when the text is so contrived that matching gives up.
    static Dictionary SplitURL(const std::string& text);
};
