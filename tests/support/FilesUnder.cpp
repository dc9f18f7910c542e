#include "tests/support/FilesUnder.h"

namespace fs = std::filesystem;

namespace {

// Each folder is opened on its own, so one that is gone by then ends only its own listing. (A
// recursive iterator throws, or with an error code stops, at the first folder it cannot enter.)
void collect(const fs::path& folder, const std::function<bool(const fs::path&)>& skipFolder, std::vector<fs::path>& files) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code gone;
        if (it->is_directory(gone) && !it->is_symlink(gone)) {
            if (!skipFolder || !skipFolder(it->path())) collect(it->path(), skipFolder, files);
        } else if (it->is_regular_file(gone)) {
            files.push_back(it->path());
        }
    }
}

}  // namespace

std::vector<fs::path> filesUnder(const fs::path& folder, const std::function<bool(const fs::path&)>& skipFolder) {
    std::vector<fs::path> files;
    collect(folder, skipFolder, files);
    return files;
}
