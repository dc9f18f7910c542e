// Bridge replies reach Value::fromJSON straight from the network; the settings file is read
// through a reader that leaves out numbers beyond a double's range.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/JSONElementReader.h"
#include "platform/foundation/Value.h"

namespace {

class LeavingOut final : public JSONElementReader {
public:
    std::size_t leftOut = 0;
    bool readsElementsOf(Path) override { return false; }
    void readElement(Path, Value) override {}
    bool leavesOutNumbersOutOfRange() const override { return true; }
    void numberLeftOut(Path, std::string_view) override { ++leftOut; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const Value v = Value::fromJSON(text, &error);
    if (!v.isNil()) {
        (void)v.toJSON();
        (void)v.description();
    }
    LeavingOut reader;
    const Value read = reader.read(text, &error);
    // Text the plain reading takes has no number to leave out, and reads the same.
    if (!v.isNil() && (reader.leftOut != 0 || !(read == v))) std::abort();
    if (!read.isNil() && !read.toJSON()) std::abort();
    return 0;
}
