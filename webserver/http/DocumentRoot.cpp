/*
 * Opens files for requests relative to a folder descriptor taken once in the constructor, and
 * turns the kernel's answer into one of three outcomes. open() strips the leading slash, looks the
 * name up through openBeneath(), and for a directory tries the index names inside it. On Opened
 * the descriptor passes to the caller in the OpenFile.
 */
#include "webserver/http/DocumentRoot.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Non-blocking, so that a FIFO in the folder cannot hold the queue at open.
int openBeneathDirectory(int directory, const char* name) {
    // Zeroed because openat2 rejects a mode without a creating flag.
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd;
    do {
        fd = int(::syscall(SYS_openat2, directory, name, &how, sizeof how));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

DocumentRoot::DocumentRoot(const std::string& path) : path_(path) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    // O_PATH yields a descriptor that serves only as the starting point of lookups, without
    // needing read permission on the folder. "/srv/www//" was cut to "/srv/www" before this, while
    // "/" stays.
    fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

DocumentRoot::~DocumentRoot() {
    if (fd_ != -1) ::close(fd_);
}

DocumentRoot::Outcome DocumentRoot::openBeneath(int directory, const std::string& name, OpenFile& file) const {
    const int fd = openBeneathDirectory(directory, name.c_str());
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
        case EACCES:
            return Outcome::NotFound;
        default:
            // EXDEV: a link leads out of the folder, or is absolute; ENOSYS: no openat2.
            return Outcome::Unchecked;
        }
    }
    // Asked of the descriptor, not the name, so the attributes describe the file opened even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &file.attributes) != 0) {
        ::close(fd);
        return Outcome::NotFound;
    }
    file.fd = fd;
    return Outcome::Opened;
}

DocumentRoot::Outcome DocumentRoot::open(const std::string& relativePath, const std::vector<std::string>& indexNames,
                                         OpenFile& file) const {
    if (fd_ == -1) return Outcome::Unchecked;
    // "/a/b.html" becomes "a/b.html", since an absolute path would be refused; "/" becomes ".",
    // the folder itself.
    const std::string name = relativePath.size() > 1 ? relativePath.substr(1) : std::string(".");
    const Outcome outcome = openBeneath(fd_, name, file);
    if (outcome != Outcome::Opened) return outcome;
    file.path = (path_ == "/" ? std::string() : path_) + relativePath;
    if (!S_ISDIR(file.attributes.st_mode)) return outcome;

    const int directory = file.fd;
    // The directory's descriptor is closed below, so the caller's file must not go on naming it.
    file.fd = -1;
    Outcome result = Outcome::NotFound;
    for (const auto& indexName : indexNames) {
        OpenFile index;
        // Confined to this directory, not to the whole root: an index that links to "../x" comes
        // back Unchecked even if its target lies inside the root.
        const Outcome found = openBeneath(directory, indexName, index);
        // Ends the search, so that a later index name does not win over one the fallback may still
        // accept.
        if (found == Outcome::Unchecked) {
            result = found;
            break;
        }
        if (found != Outcome::Opened) continue;
        if (S_ISDIR(index.attributes.st_mode)) {
            ::close(index.fd);
            continue;
        }
        index.path = file.path + (file.path.back() == '/' ? "" : "/") + indexName;
        file = std::move(index);
        result = Outcome::Opened;
        break;
    }
    ::close(directory);
    return result;
}
