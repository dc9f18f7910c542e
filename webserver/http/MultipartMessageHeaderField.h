#pragma once

// One header line of a multipart body part: its name, its value and the parameters after the
// value ("form-data; name=\"file\"; filename=\"a.txt\""). Blanks around ":", ";" and "=" may be
// any in number; parameter values may be quoted, with backslash escapes inside the quotes.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

class MultipartMessageHeaderField {
public:
    // String encodings for header text, numbered as the platform numbers them.
    static constexpr std::uint64_t kASCIIStringEncoding = 1;
    static constexpr std::uint64_t kUTF8StringEncoding = 4;
    static constexpr std::uint64_t kISOLatin1StringEncoding = 5;

    // One line (folds already joined), without its line end. None, with the error logged,
    // when the line has no colon or no value, a name that is not ASCII text, a value that does
    // not decode, or parameters that do not parse.
    static std::optional<MultipartMessageHeaderField> initWithData(std::span<const std::uint8_t> line,
                                                                   std::uint64_t contentEncoding);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    const std::map<std::string, std::string>& params() const { return params_; }

    // "name:value\n params: {...}"
    std::string description() const;

    // Reads "key=value; key2=\"quoted\"" into params(); false when the text cannot be parsed.
    bool parseHeaderValueBytes(std::span<const std::uint8_t> bytes, std::uint64_t encoding);

private:
    std::string name_;
    std::string value_;
    std::map<std::string, std::string> params_;
};
