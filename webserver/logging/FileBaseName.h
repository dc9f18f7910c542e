#pragma once

#include <optional>
#include <string_view>

// The name of a source file without its folders and its extension: "webserver/HTTPServer.cpp"
// gives "HTTPServer". The result is a view into `path` (callers pass a literal, __FILE__);
// copy it into a string to keep it longer. Nullopt for a null path. A dot in a folder name
// does not count: "dir.x/name" gives "name".
std::optional<std::string_view> FileBaseName(const char* path);
