#pragma once

// What the log file classes share about the file system. Failures of its calls are logged as
// plain lines, not through the logging facade: the file logger itself may be the one reporting.

#include <string>

// The part of a path after its last slash: the whole path when it has none.
inline std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
