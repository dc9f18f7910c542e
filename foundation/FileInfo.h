#pragma once

// One node of a file tree: a file or folder, its name, the full path and the folder node it
// lies in (held strongly, so a node keeps its ancestors; a root has none). An Object, so a
// node can be a screen's row, a tile's data or a parent node's data, and a folder form can
// bind its "name" by key.

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class PropertyTable;
class FileInfo;
using FileInfoPtr = std::shared_ptr<FileInfo>;

class FileInfo : public Object {
public:
    FileInfo() = default;
    FileInfo(std::string name, bool isDir, FileInfoPtr parent, std::string fullName)
        : name_(std::move(name)), isDir_(isDir), parent_(std::move(parent)), fullName_(std::move(fullName)) {}

    // "name", "isDir" and "fullName" by key.
    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override;
    std::string className() const override { return "FileInfo"; }

    // The last path component.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool isDir() const { return isDir_; }
    void setIsDir(bool isDir) { isDir_ = isDir; }
    const FileInfoPtr& parent() const { return parent_; }
    void setParent(FileInfoPtr parent) { parent_ = std::move(parent); }
    const std::string& fullName() const { return fullName_; }
    void setFullName(std::string fullName) { fullName_ = std::move(fullName); }

private:
    std::string name_;
    bool isDir_ = false;
    FileInfoPtr parent_;
    std::string fullName_;
};
