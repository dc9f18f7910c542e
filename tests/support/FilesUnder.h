#pragma once

#include <filesystem>
#include <functional>
#include <vector>

// The files in a folder and its subfolders (a link to a file counts; a link to a folder is not
// followed). What goes away while they are listed (a folder an editor, a build or another test
// removes) is passed over, not an error: the checks that read the source tree run beside such
// work. Folders `skipFolder` answers true for are not entered. A folder that does not exist
// holds nothing.
std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder,
                                              const std::function<bool(const std::filesystem::path&)>& skipFolder = {});
