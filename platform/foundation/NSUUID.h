#pragma once

// A 16-byte universally unique identifier. New ones are random (version 4) from OpenSSL's
// random source; the text form is the 36-character upper-case "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class NSUUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A new random identifier.
    NSUUID();
    explicit NSUUID(const Bytes& bytes) : bytes_(bytes) {}
    // Reads the 8-4-4-4-12 hexadecimal form, either case; std::nullopt for anything else.
    static std::optional<NSUUID> fromString(std::string_view text);

    std::string UUIDString() const;
    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const NSUUID&, const NSUUID&) = default;
    friend auto operator<=>(const NSUUID&, const NSUUID&) = default;

private:
    Bytes bytes_{};
};

template <>
struct std::hash<NSUUID> {
    std::size_t operator()(const NSUUID& uuid) const noexcept {
        std::size_t h = 0;
        for (std::uint8_t b : uuid.bytes()) h = h * 131 + b;
        return h;
    }
};
