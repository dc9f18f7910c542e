#pragma once

// A 16-byte identifier with its text forms, equality, hashing and archiving. Byte 0 is the
// first pair of hexadecimal digits of the text form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

using GuidBytes = std::array<std::uint8_t, 16>;

class Guid : public Object {
public:
    // Flags of stringValueWithFormat, combined by or.
    enum FormatFlags : unsigned {
        FormatDashes = 1,       // 8-4-4-4-12 digits
        FormatBraces = 2,       // "{...}"; wins over parentheses
        FormatParentheses = 4,  // "(...)"
        FormatUpperCase = 8,    // "A" to "F"
    };

    // The empty GUID (all bytes zero).
    Guid() = default;
    explicit Guid(const GuidBytes& bytes) : bytes_(bytes) {}
    // Copies 16 bytes from the pointer.
    explicit Guid(const std::uint8_t* bytePointer);
    // Parses the text; text that is not a GUID raises NSException "Guid wrong format".
    explicit Guid(std::string_view text);
    // Reads the archive's "data" bytes; anything but 16 bytes leaves the GUID empty.
    explicit Guid(const Dictionary& archive);

    // One shared empty GUID for the life of the process.
    static const Guid& emptyGuid();
    // A new random (version 4) GUID.
    static Guid randomGuid();
    // The GUID of the text, or std::nullopt when the text is not one.
    static std::optional<Guid> guidFromString(std::string_view text);
    // Exactly 32 hexadecimal digits, bare ("0123...") or with dashes in the 8-4-4-4-12
    // places, each optionally inside "{}" or "()". Writes the bytes and answers true when
    // the text parses; for any other non-empty text the buffer is zeroed and it answers false.
    static bool guidBytesFromString(std::string_view text, std::uint8_t* bytes);

    // Writes the 16 bytes under "data".
    void encodeWithCoder(Dictionary& archive) const;

    std::string stringValueWithFormat(unsigned flags) const;
    // Lower case with dashes, 36 characters.
    std::string stringValue() const { return stringValueWithFormat(FormatDashes); }
    // 32 lower-case digits.
    std::string compactStringValue() const { return stringValueWithFormat(0); }

    bool isEmpty() const;
    // The four little-endian 32-bit words of the bytes, combined by exclusive or.
    std::uint32_t hash() const;
    const GuidBytes& uuidBytes() const { return bytes_; }
    void byteDataToBuffer(std::uint8_t* buffer) const;

    std::string className() const override { return "Guid"; }
    std::string description() const override { return stringValue(); }
    // Equal to another Guid (not a subclass) with the same bytes.
    bool isEqual(const Object& other) const override;

    friend bool operator==(const Guid& a, const Guid& b) { return a.bytes_ == b.bytes_; }

private:
    GuidBytes bytes_{};
};

template <>
struct std::hash<Guid> {
    std::size_t operator()(const Guid& guid) const noexcept { return guid.hash(); }
};
