#pragma once

// One named entry of a compound document's directory: the root, a storage or a stream.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OleStreamData;

struct COleEntry {
    enum Type : std::uint8_t { Unset = 0, Storage = 1, Stream = 2, Root = 5 };

    std::string name;  // bytes; each is written as one UTF-16 code unit
    std::uint8_t type = Unset;
    std::uint8_t colour = 1;  // every entry is black
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::int32_t child = -1;
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
    std::int32_t startSector = -2;
    std::uint64_t size = 0;
    std::uint32_t number = 0;  // the root is 0, other entries 1, 2, ... in creation order
    OleStreamData* data = nullptr;  // not owned
    std::vector<std::unique_ptr<COleEntry>> children;
};
