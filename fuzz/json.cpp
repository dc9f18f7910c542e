// Bridge replies reach Value::fromJSON straight from the network.

#include <cstdint>
#include <string_view>

#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const Value v = Value::fromJSON(text, &error);
    if (!v.isNil()) {
        (void)v.toJSON();
        (void)v.description();
    }
    return 0;
}
