#pragma once

// Percent escapes in URLs and query strings.

#include <optional>
#include <string>
#include <string_view>

// Every "%" and two hexadecimal digits (either case) replaced by that byte; "+" stays "+".
// None when a "%" is not followed by two hexadecimal digits or the decoded bytes are not
// UTF-8 text. "%00" decodes to a NUL character: a caller that hands the text to the file
// system must refuse it.
std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text);
