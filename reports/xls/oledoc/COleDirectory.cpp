/*
 * Builds the tree of entries and finds entries in it by path. Paths are split at slashes and
 * followed by name from the root; AddFile needs every component but the last to exist. It links
 * the new entry to its siblings by number, pads the data and keeps a bare pointer to it, so the
 * data must live until the document is written.
 */
#include "reports/xls/oledoc/COleDirectory.h"

#include <algorithm>
#include <functional>

#include "reports/xls/oledoc/OleStreamData.h"

namespace {

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty parts are dropped, so "/Workbook" and "Workbook" name the same entry and "/" names
        // the root.
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

COleEntry* findChild(COleEntry& parent, const std::string& name) {
    for (auto& child : parent.children) {
        if (child->name == name) return child.get();
    }
    return nullptr;
}

}  // namespace

COleDirectory::COleDirectory() {
    root_.name = "Root Entry";
    root_.type = COleEntry::Root;
    root_.number = 0;
}

int COleDirectory::AddFile(const std::string& path, OleStreamData& data) {
    auto parts = components(path);
    COleEntry* current = &root_;
    std::size_t i = 0;
    for (; i < parts.size(); ++i) {
        COleEntry* child = findChild(*current, parts[i]);
        if (!child) break;
        current = child;
    }
    const std::size_t left = parts.size() - i;
    if (left == 0) return -2;
    if (left > 1) return -1;
    if (current->type != COleEntry::Root && current->type != COleEntry::Storage) return -3;
    if (entryCount_ >= MaxEntries) return -4;

    auto entry = std::make_unique<COleEntry>();
    // The number is taken only after the checks, so a refused call leaves no gap in the directory.
    entry->number = ++entryCount_;
    entry->name = parts[i];
    const auto number = static_cast<std::int32_t>(entry->number);
    // Siblings form a binary tree of at most three nodes. The first is its top; the second takes
    // over as top with the first at its left; the third goes to the right of the second. No names
    // are compared, so the order of the calls is the order in the tree.
    if (current->children.empty()) {
        current->child = number;
        entry->left = -1;
    } else if (current->children.size() == 1) {
        current->child = number;
        entry->left = current->children.front()->number;
    } else {
        current->children.back()->right = number;
        entry->left = -1;
    }
    entry->right = -1;
    entry->child = -1;
    current->children.push_back(std::move(entry));

    COleEntry* added = nullptr;
    GetNode(path, added);
    added->type = COleEntry::Stream;
    added->child = -1;
    const std::uint64_t length = data.StreamLength();
    // 5000 bytes get 120 zeros and make 5120, ten sectors; 100 bytes would make only 512 and are
    // filled to 4096.
    std::uint64_t padding = length % 512 ? 512 - length % 512 : 0;
    if (length + padding > 4095) {
        added->size = length + padding;
    } else {
        added->size = 4096;
        padding = 4096 - length;
    }
    if (padding) data.AppendZeros(static_cast<std::uint32_t>(padding));
    added->data = &data;
    added->colour = 1;
    added->created = added->modified = 0;
    return 0;
}

int COleDirectory::GetNode(const std::string& path, COleEntry*& entry) {
    COleEntry* current = &root_;
    for (const auto& part : components(path)) {
        current = findChild(*current, part);
        if (!current) return -1;
    }
    entry = current;
    return 0;
}

std::vector<COleEntry*> COleDirectory::GetAllNodes() const {
    std::vector<COleEntry*> nodes;
    std::function<void(const COleEntry&)> collect = [&](const COleEntry& parent) {
        for (const auto& child : parent.children) {
            nodes.push_back(child.get());
            collect(*child);
        }
    };
    collect(root_);
    std::sort(nodes.begin(), nodes.end(), [](const COleEntry* a, const COleEntry* b) { return a->number < b->number; });
    return nodes;
}

std::uint64_t COleDirectory::GetTotalDataSize() const {
    std::uint64_t total = 0;
    for (const COleEntry* entry : GetAllNodes()) {
        // Reads the current lengths, not the sizes AddFile recorded; the two agree as long as the
        // data keeps its length after it was added.
        if (entry->type == COleEntry::Stream && entry->data) total += entry->data->StreamLength();
    }
    return total;
}
