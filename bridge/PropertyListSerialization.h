#pragma once

// Reads property lists in the XML format: plist, dict (key and value pairs), array, string,
// integer, real, true, false, date (ISO 8601, UTC) and data (Base64), into a Value. The
// binary and the old text formats are not read.

#include <cstdint>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

enum : std::uint64_t {
    NSPropertyListImmutable = 0,
    NSPropertyListOpenStepFormat = 1,
    NSPropertyListXMLFormat_v1_0 = 100,
    NSPropertyListBinaryFormat_v1_0 = 200,
};

class PropertyListSerialization {
public:
    PropertyListSerialization() = delete;

    // The value, with the format found; Nil and the error (domain "NSCocoaErrorDomain", code
    // 3840) when the bytes are not such a property list. Options are accepted for the
    // platform's sake: values are never shared mutably.
    static Value propertyListWithData(const Bytes& data, std::uint64_t options, std::uint64_t* format, NSError* error);
};
