#pragma once

#include <string>
#include <string_view>

// The text with its first character lower-cased and the rest unchanged ("ServerName" gives
// "serverName"). The empty text stays empty.
std::string propertyStyleString(std::string_view text);
