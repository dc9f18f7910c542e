#pragma once

// MD5 digest of a string as hexadecimal text: how bridge passwords are stored.

#include <string>

// 32 lower-case hexadecimal digits of the MD5 digest of the string's UTF-8 bytes (up to the
// first zero byte).
std::string MD5(const std::string& text);
