/*
 * Turns FileInfo nodes into paths and lists, makes, removes, reads and writes what lies there.
 * Operations on a single node first pass entryPath, which checks the name and joins it to the
 * parent's path; they differ in how they answer a refusal: an alert, an exception or plain false.
 * Listing instead uses the folder node's own fullName. Platform errors are handed to
 * MessageHelper::throwIfError, except in createDirectoryName, which answers nothing, and
 * writeLogFile, which ignores them.
 */
#include "foundation/FileManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSDate+Extras.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"

namespace {

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, a relative path; "/a" and "/a/" with "b" both give
    // "/a/b".
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// parent path/name, or nothing for a node that names no entry of a folder (no parent, or a
// name that would leave the folder).
std::optional<std::string> entryPath(const FileInfoPtr& node) {
    // The node's own fullName is not consulted, as it may be unset or out of date after a rename.
    // A root has no parent, so the documents folder itself cannot be removed or overwritten
    // through its node.
    if (!node || !node->parent() || !FileManager::isValidFileName(node->name())) return std::nullopt;
    return joinPath(node->parent()->fullName(), node->name());
}

[[noreturn]] void raiseInvalidName() { NSException::raise(STVException, LocalizedStrings::InvalidFileName()); }

// The date text as a file name can hold it.
std::string fileNameSafe(std::string text) {
    for (char& c : text)
        if (c == '/' || c == ':' || c == '\0') c = '-';
    return text;
}

}  // namespace

bool FileManager::isValidFileName(const std::string& name) {
    // Only the exact names "." and ".." are refused; hidden names such as ".x" pass.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string FileManager::documentsDirectory() {
    const auto paths = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return paths.empty() ? directoryPath(NSDocumentDirectory) : paths.front();
}

FileInfoPtr FileManager::getHomeDirectory() { return std::make_shared<FileInfo>("Documents", true, nullptr, documentsDirectory()); }

std::vector<FileInfoPtr> FileManager::getChilds(const FileInfoPtr& folder) {
    std::vector<FileInfoPtr> children;
    if (!folder) return children;
    const std::string& path = folder->fullName();
    // The listing brings each entry's type along: a large folder costs no stat per entry
    // (only links are followed to what they name).
    std::vector<std::pair<std::string, bool>> entries;
    // A C path ends at the first NUL, so "docs", NUL, "x" would list "docs" instead. Such a path
    // counts as a failure before the disk is touched.
    std::error_code failed = path.find('\0') == std::string::npos ? std::error_code() : std::make_error_code(std::errc::invalid_argument);
    if (!failed) {
        // Both opening and stepping report through the error code. A failure midway ends the loop
        // and raises below, so a partial listing is never returned.
        for (std::filesystem::directory_iterator entry(path, failed), end; !failed && entry != end; entry.increment(failed)) {
            // Kept apart from the listing's own error: an entry whose type cannot be read is
            // listed as a file and does not fail the whole folder.
            std::error_code unreadable;
            entries.emplace_back(entry->path().filename().string(), entry->is_directory(unreadable));
        }
    }
    if (failed) {
        // The platform's own error names the folder and the reason.
        NSError error;
        // The folder is read a second time just to obtain the platform's error. Should that read
        // succeed, the next line still raises with the first failure's message.
        if (!NSFileManager::defaultManager().contentsOfDirectoryAtPath(path, &error)) MessageHelper::throwIfError(error);
        NSException::raise(STVException, failed.message());
    }
    // By name, as the platform lists a folder.
    std::sort(entries.begin(), entries.end());
    children.reserve(entries.size());
    for (auto& [name, isDirectory] : entries) {
        // Joined before the name is moved into the node, since the move leaves it unspecified.
        std::string entryPath = joinPath(path, name);
        children.push_back(std::make_shared<FileInfo>(std::move(name), isDirectory, folder, std::move(entryPath)));
    }
    return children;
}

std::vector<FileInfoPtr> FileManager::getHomeDirectoryContents() { return getChilds(getHomeDirectory()); }

bool FileManager::createDirectory(const FileInfoPtr& node) {
    const auto path = entryPath(node);
    if (!path) {
        MessageHelper::ShowMessage(LocalizedStrings::InvalidFileName(), false);
        return false;
    }
    // Stored before the checks, so the node carries the path even when the folder turns out to
    // exist and the answer is false.
    node->setFullName(*path);
    auto& files = NSFileManager::defaultManager();
    // The attributes also reveal a dangling link, which the first test reports as absent though it
    // occupies the name.
    if (files.fileExistsAtPath(*path) || files.attributesOfItemAtPath(*path)) {
        MessageHelper::ShowMessage(LocalizedStrings::FolderExists(), false);
        return false;
    }
    NSError error;
    if (!files.createDirectoryAtPath(*path, false, &error)) MessageHelper::throwIfError(error);
    return true;
}

std::optional<std::string> FileManager::createDirectoryName(const std::string& name) {
    if (!isValidFileName(name)) return std::nullopt;
    const std::string path = joinPath(documentsDirectory(), name);
    auto& files = NSFileManager::defaultManager();
    bool isDirectory = false;
    // A folder already there is as good as a new one; a file of that name gives nothing.
    if (files.fileExistsAtPath(path, &isDirectory)) return isDirectory ? std::optional(path) : std::nullopt;
    if (!files.createDirectoryAtPath(path, false)) return std::nullopt;
    return path;
}

bool FileManager::isFileExists(const FileInfoPtr& node) {
    const auto path = entryPath(node);
    return path && NSFileManager::defaultManager().fileExistsAtPath(*path);
}

// An entry that is already gone is no error, so callers need not check first. An invalid name
// raises before the node is changed.
void FileManager::removeFileInfo(const FileInfoPtr& node) {
    const auto path = entryPath(node);
    if (!path) raiseInvalidName();
    node->setFullName(*path);
    auto& files = NSFileManager::defaultManager();
    // A dangling link is there too, though fileExists follows it to nothing.
    if (!files.fileExistsAtPath(*path) && !files.attributesOfItemAtPath(*path)) return;
    NSError error;
    if (!files.removeItemAtPath(*path, &error)) MessageHelper::throwIfError(error);
}

void FileManager::writeToTextFile(const FileInfoPtr& node, const std::string& content) {
    const auto path = entryPath(node);
    if (!path) raiseInvalidName();
    NSError error;
    if (!NSFileManager::defaultManager().writeString(*path, content, true, &error)) MessageHelper::throwIfError(error);
}

std::string FileManager::readtTextFile(const FileInfoPtr& node) {
    const auto path = entryPath(node);
    if (!path) raiseInvalidName();
    NSError error;
    auto text = NSFileManager::defaultManager().stringWithContentsOfFile(*path, nullptr, &error);
    // The dereference below counts on this call having raised.
    if (!text) MessageHelper::throwIfError(error);
    return *text;
}

std::string FileManager::writeLogFile(const std::string& name, const std::string& content) {
    const std::string folder = joinPath(documentsDirectory(), "logs");
    auto& files = NSFileManager::defaultManager();
    files.createDirectoryAtPath(folder, true);
    // The whole name is cleaned, not just the date, so a name of "a/b" starts the file "a-b_" and
    // stays inside logs.
    const std::string path = joinPath(folder, fileNameSafe(name + "_" + getDateTimeString(Clock::now()) + ".txt"));
    files.writeString(path, content, true);
    // Answered even when a step above failed, so the path does not prove that the file exists.
    return path;
}
