#pragma once

// The application's view of its documents folder, the only folder the user sees: listing as
// FileInfo nodes, folders and files made and removed, text files read and written, dated log
// files. Operations on a node work on the parent's fullName joined with the node's name.
//
// File-system errors are raised as "STVException" with the platform's description. A name
// the user typed (the node's name for createDirectory, writeToTextFile and removeFileInfo)
// that is empty, "." or "..", or holds "/" or NUL is refused with "Invalid File Name." before
// anything is touched, so nothing outside the parent folder is ever made, written or removed.
//
// Main thread: the operations that raise are called from screens.

#include <optional>
#include <string>
#include <vector>

#include "foundation/FileInfo.h"

class FileManager {
public:
    FileManager() = delete;

    // <home>/Documents.
    static std::string documentsDirectory();
    // A new node for the documents folder: "Documents", no parent, a folder.
    static FileInfoPtr getHomeDirectory();
    // One new node per entry of the folder (hidden ones too), not recursive.
    static std::vector<FileInfoPtr> getChilds(const FileInfoPtr& folder);
    static std::vector<FileInfoPtr> getHomeDirectoryContents();

    // Makes the folder (its parent must exist) and stores its path in the node's fullName.
    // Something already there: the information alert "Folder already exists." and false; an
    // invalid name: the information alert "Invalid File Name." and false.
    static bool createDirectory(const FileInfoPtr& node);
    // The subfolder of the documents folder, made when missing; nothing when it cannot be.
    static std::optional<std::string> createDirectoryName(const std::string& name);
    static bool isFileExists(const FileInfoPtr& node);
    // Removes the file or folder (with its content) when it is there; stores the path in the
    // node's fullName.
    static void removeFileInfo(const FileInfoPtr& node);
    // The text in UTF-8, written atomically: a temporary file in the same folder renamed over
    // the old one, so a failed write leaves the old file whole.
    static void writeToTextFile(const FileInfoPtr& node, const std::string& content);
    // The file's text, its encoding detected from the bytes.
    static std::string readtTextFile(const FileInfoPtr& node);
    // Writes the text atomically to logs/"<name>_<date and time>.txt" in the documents
    // folder (made when missing) and answers the path. Characters a file name cannot hold
    // ("/" and ":" of the date text) become "-". Write errors are ignored.
    static std::string writeLogFile(const std::string& name, const std::string& content);

    // Whether a name typed by the user may name an entry of a folder.
    static bool isValidFileName(const std::string& name);
};
