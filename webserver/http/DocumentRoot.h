#pragma once

// The folder a server serves files from, held open. A request's path is opened relative to the
// folder's descriptor with the kernel confining the lookup beneath it (openat2 with
// RESOLVE_BENEATH), so one open checks and resolves the whole path without reading a link per
// component. Where the kernel lacks that, or refuses a lookup it cannot confine (an absolute
// symbolic link), the caller falls back to checking the path itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

class DocumentRoot {
public:
    // Opens the folder; a folder that cannot be opened leaves every lookup to the fallback.
    explicit DocumentRoot(const std::string& path);
    ~DocumentRoot();
    DocumentRoot(const DocumentRoot&) = delete;
    DocumentRoot& operator=(const DocumentRoot&) = delete;

    // An open file and what it is. The descriptor belongs to whoever holds this.
    struct OpenFile {
        int fd = -1;
        std::string path;  // the folder's path joined with the relative path
        struct stat attributes {};
    };
    enum class Outcome {
        Opened,
        NotFound,  // nothing there (or nothing that can be served: a directory without an index)
        Unchecked, // the lookup could not be confined here: check the path the slow way
    };

    // `relativePath` starts with "/" and holds no "." or ".." segments. A directory is answered
    // by the first of `indexNames` found in it that is not a directory.
    Outcome open(const std::string& relativePath, const std::vector<std::string>& indexNames, OpenFile& file) const;

private:
    Outcome openBeneath(int directory, const std::string& name, OpenFile& file) const;

    std::string path_;
    int fd_ = -1;
};
