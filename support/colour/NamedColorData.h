#pragma once

// The constant name and value lists behind the named-colour dictionaries
// (UIColor+NamedColors.h), in the fixed order of the dictionaries.

#include <cstddef>
#include <vector>

struct NamedColorEntry {
    const char* name;
    const char* hex;
};

struct NamedColorList {
    const char* dictionaryName;
    const NamedColorEntry* entries;
    std::size_t count;
};

// "Base", "Crayon", "CSS", "System", "Wikipedia", "Quillmere", "xkcd", "PseudoPantone".
const std::vector<NamedColorList>& namedColorLists();
