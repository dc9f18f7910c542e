#include "bridge/BridgeDebugLog.h"

#include <mutex>

#include "platform/foundation/ErrorLog.h"

namespace {

struct Writer {
    std::mutex mutex;  // guards write: lines come from the main queue and from callers' threads
    std::function<void(const std::string&)> write;
};

Writer& writer() {
    static Writer* shared = new Writer();
    return *shared;
}

}  // namespace

void writeBridgeDebugLog(const std::string& line) {
    std::lock_guard lock(writer().mutex);
    if (writer().write) writer().write(line);
    else logLine("BridgeCaller: " + line);
}

void setBridgeDebugLogWriter(std::function<void(const std::string& line)> write) {
    std::lock_guard lock(writer().mutex);
    writer().write = std::move(write);
}
