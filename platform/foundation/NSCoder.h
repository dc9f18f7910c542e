#pragma once

// A keyed archive: an object writes its state under keys, and a new object reads it back by
// the same keys. Values go in as they are. An object of a class that archives itself (it has
// `void encodeWithCoder(NSCoder&) const`) goes in as the archive it writes, and its class
// reads it back from decoderForKey. A key that is missing, or holds something else than
// asked for, reads as nothing: Nil, 0, false, std::nullopt.
//
//     NSCoder archive;
//     client->encodeWithCoder(archive);
//     HTTPClientPtr decoded = HTTPClient::initWithCoder(archive);

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class NSCoder {
public:
    // An empty archive, to encode into.
    NSCoder() = default;
    // An archive to decode from.
    explicit NSCoder(Dictionary archive) : archive_(std::move(archive)) {}

    const Dictionary& archive() const { return archive_; }

    // ----- Encoding; a key written again replaces what it held -----
    // Nil writes nothing.
    void encodeObject(const Value& object, const std::string& key);
    template <class T>
        requires requires(const T& object, NSCoder& coder) { object.encodeWithCoder(coder); }
    void encodeObject(const T& object, const std::string& key) {
        NSCoder nested;
        object.encodeWithCoder(nested);
        archive_.set(key, Value(std::move(nested.archive_)));
    }
    // Its domain, code and user info.
    void encodeObject(const NSError& error, const std::string& key);
    void encodeInt64(std::int64_t value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    void encodeBool(bool value, const std::string& key);

    // ----- Decoding -----
    bool containsValueForKey(const std::string& key) const { return archive_.contains(key); }
    const Value& decodeObjectForKey(const std::string& key) const { return archive_.get(key); }
    // The text under the key; std::nullopt when it holds none.
    std::optional<std::string> decodeStringForKey(const std::string& key) const;
    std::int64_t decodeInt64ForKey(const std::string& key) const;
    double decodeDoubleForKey(const std::string& key) const;
    bool decodeBoolForKey(const std::string& key) const;
    // The archive an object wrote under the key, for its class to read.
    std::optional<NSCoder> decoderForKey(const std::string& key) const;
    std::optional<NSError> decodeErrorForKey(const std::string& key) const;

private:
    Dictionary archive_;
};
