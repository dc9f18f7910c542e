#pragma once

// The application's home, its stand-in for a sandbox: $STELVANE_HOME, else
// ~/.local/share/stelvane, unless the program sets another at start (--home, tests). It holds
//   Documents/                    the user's files
//   Library/Private Documents/    the object store, out of the file browsers' sight
//   Library/Preferences/          the user defaults file
//   Library/Caches/
//   tmp/
// all created the first time the home is asked for.

#include <cstdint>
#include <string>
#include <vector>

// The home folder (no trailing slash), created with its folders on first use.
std::string NSHomeDirectory();
// Points the home elsewhere; "" returns to $STELVANE_HOME or the default. Services that keep
// paths under the home (the user defaults) follow the change.
void setHomeDirectory(std::string path);
// Counts the changes of the home, so that services can tell when their files moved.
std::uint64_t homeDirectoryGeneration();

// The home's tmp/ folder, with a trailing slash.
std::string NSTemporaryDirectory();

enum NSSearchPathDirectory {
    NSLibraryDirectory = 5,
    NSUserDirectory = 7,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};

enum NSSearchPathDomainMask : unsigned { NSUserDomainMask = 1 };

// The folder in the home for that purpose, as a one-element list (empty for a domain other
// than the user's). NSUserDirectory is the home itself; Application Support is
// Library/Application Support (not created in advance). Paths are absolute, so expandTilde
// changes nothing.
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde);

// The same folder as one path: directoryPath(NSDocumentDirectory) is "<home>/Documents".
std::string directoryPath(NSSearchPathDirectory directory);
