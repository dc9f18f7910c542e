#include "bridge/BridgeDebugLog.h"

#include "platform/foundation/ErrorLog.h"

namespace {

// Main queue only, as every line the bridge client writes.
std::function<void(const std::string&)>& writer() {
    static auto* write = new std::function<void(const std::string&)>();
    return *write;
}

}  // namespace

void writeBridgeDebugLog(const std::string& line) {
    if (writer()) writer()(line);
    else logLine("BridgeCaller: " + line);
}

void setBridgeDebugLogWriter(std::function<void(const std::string& line)> write) { writer() = std::move(write); }
