#pragma once

// AES-256-CBC with PKCS#7 padding and a zero IV under a key text. The key is the text's
// UTF-8 bytes, cut at 32 or filled up to 32 with zero bytes.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

std::optional<Bytes> AES256EncryptWithKey(const Bytes& data, const std::string& key);
// nullopt on bad padding or a length that is not a whole number of blocks.
std::optional<Bytes> AES256DecryptWithKey(const Bytes& data, const std::string& key);

// The string's UTF-8 bytes encrypted, as Base64 text on one line.
std::optional<std::string> AES256EncryptWithKey(const std::string& text, const std::string& key);
// Base64 text decoded, decrypted and read as UTF-8; nullopt when any step fails.
std::optional<std::string> AES256DecryptWithKey(const std::string& text, const std::string& key);
