#pragma once

// Shared by the file logger tests: a scratch logs folder on a chosen file system, and small
// readers of what ended up in it.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Value.h"

// Where a folder lives: beside the build (the project's own file system) or in memory (tmpfs).
enum class FolderKind { Project, Memory };

// A fresh folder, removed with everything in it when the object goes. path() is empty when
// the file system is not there (no tmpfs on this machine).
class ScratchFolder {
public:
    explicit ScratchFolder(FolderKind kind);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Sets the file's modification time, which is what a file system without birth times offers
// as its creation date.
void setModificationDate(const std::string& path, Date date);
// Every name in the folder, hidden ones included, sorted.
std::vector<std::string> folderContents(const std::string& folder);
std::string kindName(FolderKind kind);
