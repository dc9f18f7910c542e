/*
 * Finds the name in one pass that remembers the last slash and the last dot, copying nothing.
 */
#include "webserver/logging/FileBaseName.h"

std::optional<std::string_view> FileBaseName(const char* path) {
    if (!path) return std::nullopt;
    const char* lastSlash = nullptr;
    const char* lastDot = nullptr;
    const char* end = path;
    for (; *end; ++end) {
        if (*end == '/')
            lastSlash = end;
        else if (*end == '.')
            lastDot = end;
    }
    const char* start = lastSlash ? lastSlash + 1 : path;
    // Only a dot inside the file's own name ends it.
    const char* stop = lastDot && lastDot >= start ? lastDot : end;
    // The last dot counts: "b.tar.gz" gives "b.tar", and ".rc" gives an empty view.
    return std::string_view(start, std::size_t(stop - start));
}
