#pragma once

// The "Name[0x...]" that starts the web server's messages about one object.

#include <cstdio>
#include <string>

inline std::string logPrefix(const char* fileName, const void* object) {
    char address[32];
    std::snprintf(address, sizeof address, "[%p]", object);
    return std::string(fileName) + address;
}
