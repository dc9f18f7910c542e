#pragma once

// What the log file classes share about the file system.

#include <cstdio>
#include <string>

// Failures of the file system calls go to the console, not through the logging facade: the
// file logger itself may be the one reporting.
inline void consoleLog(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// The part of a path after its last slash: the whole path when it has none.
inline std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
