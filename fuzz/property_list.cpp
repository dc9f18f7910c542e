// Property-list replies of the HTTP layer are read from whatever a server sends.

#include <cstdint>

#include "bridge/PropertyListSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NSError error;
    std::uint64_t format = 0;
    const Value plist = PropertyListSerialization::propertyListWithData(Bytes(data, data + size), 0, &format, &error);
    if (!plist.isNil()) (void)plist.description();
    return 0;
}
