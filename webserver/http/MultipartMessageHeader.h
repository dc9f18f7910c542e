#pragma once

// The header block of one multipart body part: its fields by name. Names compare without
// regard to case and keep the spelling of their first line; a later field of the same name
// replaces the earlier one's value.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "webserver/http/MultipartMessageHeaderField.h"

class MultipartMessageHeader {
public:
    struct NameLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Fields = std::map<std::string, MultipartMessageHeaderField, NameLess>;

    // The block's lines, each ended by CR LF; a line end followed by a blank or tab continues
    // the line. Lines that do not parse are logged and skipped; a block without any field
    // gets "Content-Type: text/plain".
    static std::optional<MultipartMessageHeader> initWithData(std::span<const std::uint8_t> data,
                                                              std::uint64_t formEncoding);

    const Fields& fields() const { return fields_; }
    const MultipartMessageHeaderField* field(std::string_view name) const;
    // The content transfer encoding; 0 (not given) for every header.
    std::int32_t encoding() const { return encoding_; }

    std::string description() const;

private:
    Fields fields_;
    std::int32_t encoding_ = 0;
};
