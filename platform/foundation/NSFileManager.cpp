/*
 * Carries out file operations with Linux system calls and reports failures as NSError values. The
 * public methods refuse unusable paths, then hand the work to helpers that write, copy or remove;
 * a failed call's errno goes through fail and fileError, which pick a Cocoa code and keep the
 * system error underneath. Because later calls overwrite errno, it is saved before any clean-up.
 * Text files are read as bytes first and then decoded by their byte order mark or content. The
 * methods keep no state in the manager; the one shared variable is the test hook, guarded by its
 * mutex.
 */
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// The same errno means different things to a reader and a writer, so each failure says which side
// it came from.
enum class Direction { Read, Write };

// Guards the test hook of atomic writes.
std::mutex hookMutex;
// An empty function means no hook. One that answers false makes the write fail with EIO before the
// rename.
std::function<bool(const std::string&)> beforeRenameHook;

// Names the temporary file of an atomic write; "/a/b/" gives "b".
std::string lastComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The answer can be opened as a folder in each case: "a" gives ".", "/a" gives "/", and "/a/b/"
// gives "/a".
std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// A missing file, for example, gets the read code for "no such file" when reading and the general
// "doesn’t exist" code when writing. An errno without a case becomes the unknown failure of its
// direction.
std::int64_t codeFor(int err, Direction direction) {
    if (direction == Direction::Read) {
        switch (err) {
        case ENOENT: return NSFileReadNoSuchFileError;
        case EACCES:
        case EPERM: return NSFileReadNoPermissionError;
        case ENAMETOOLONG:
        case EINVAL: return NSFileReadInvalidFileNameError;
        default: return NSFileReadUnknownError;
        }
    }
    switch (err) {
    case ENOENT: return NSFileNoSuchFileError;
    case EACCES:
    case EPERM: return NSFileWriteNoPermissionError;
    // Renaming onto a folder with content, or removing one, can report ENOTEMPTY; it shares the
    // code for an item that is already there.
    case EEXIST:
    case ENOTEMPTY: return NSFileWriteFileExistsError;
    case ENOSPC:
    case EDQUOT: return NSFileWriteOutOfSpaceError;
    case EROFS: return NSFileWriteVolumeReadOnlyError;
    case ENAMETOOLONG:
    case EINVAL: return NSFileWriteInvalidFileNameError;
    default: return NSFileWriteUnknownError;
    }
}

// The description is worked out now, with the path in it, and the errno is kept in a dictionary
// under "domain" and "code". underlyingError and localizedFailureReason read the same keys, so a
// change of names must reach all three.
NSError fileError(int err, Direction direction, const std::string& path) {
    const std::int64_t code = codeFor(err, direction);
    Dictionary underlying{{"domain", Value(NSPOSIXErrorDomain)},
                          {"code", Value(err)},
                          {NSLocalizedDescriptionKey, Value(std::generic_category().message(err))}};
    return NSError(NSCocoaErrorDomain, code,
                   Dictionary{{NSFilePathErrorKey, Value(path)},
                              {NSLocalizedDescriptionKey, Value(NSError::descriptionForCode(NSCocoaErrorDomain, code, path))},
                              {NSUnderlyingErrorKey, Value(std::move(underlying))}});
}

// Fills the out-parameter (when given) and answers false, so call sites read
// `return fail(error, ...)`.
bool fail(NSError* error, int err, Direction direction, const std::string& path) {
    if (error) *error = fileError(err, direction, path);
    return false;
}

// Paths travel as C strings; one holding a NUL would name another file.
bool validPath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

// write may take fewer bytes than offered: if it takes 4 of 10, the next round offers the
// remaining 6. An interrupted call is repeated. On failure errno is left for the caller, who must
// read it before making another call; size 0 succeeds without a write.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

unsigned currentUmask() {
    // umask() can only be read by setting it, which races with other threads; the kernel
    // reports it here instead.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number is octal and follows white space that stoul skips, so a line ending in 0022
        // gives 18, which is 022.
        if (line.rfind("Umask:", 0) == 0) return unsigned(std::stoul(line.substr(6), nullptr, 8));
    }
    // The usual mask stands in when the status file cannot be read or has no such line.
    return 022;
}

// Failures are ignored because the new file is already in place under its name when this runs, and
// the write is reported as done.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The new content is completed under a temporary name and then renamed over the path, so another
// process opening the path finds the old file or the whole new one, not a part. Each failure
// before the rename removes the temporary file and leaves the old one as it was.
bool writeAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                     std::optional<unsigned> permissions, NSError* error) {
    const std::string folder = parentOf(path);
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems. For "/data/a.db" the template is "/data/.a.db.XXXXXX"; mkostemp writes the real
    // name into this string, which the later unlink and rename rely on.
    std::string temporary = folder + "/." + lastComponent(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, errno, Direction::Write, path);

    // Taking errno as an argument captures it before close and unlink can change it. This is for
    // failures while the descriptor is still open; later ones clean up by themselves.
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(error, err, Direction::Write, path);
    };
    if (!writeAll(fd, data, size)) return abandon(errno);
    // The content must reach the disk before the rename does, or a power loss could leave the
    // final name on a file with missing data.
    if (::fsync(fd) != 0) return abandon(errno);
    unsigned mode = 0;
    // mkostemp creates the file for its owner alone, so the mode has to be set. The caller's
    // choice comes first, then the mode of the file being replaced, then the default for a new
    // file: 0666 with a mask of 022 gives 0644. The mask is applied by hand because fchmod ignores
    // it.
    if (permissions) {
        mode = *permissions & 07777;
    } else if (struct stat existing; ::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    // close can report a late write error, so it counts as a failure. abandon is not used here
    // because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, err, Direction::Write, path);
    }

    std::function<bool(const std::string&)> hook;
    {
        std::lock_guard lock(hookMutex);
        // The hook is copied under the lock and called outside it, so it may take its time or set
        // another hook without a deadlock.
        hook = beforeRenameHook;
    }
    if (hook && !hook(temporary)) {
        ::unlink(temporary.c_str());
        return fail(error, EIO, Direction::Write, path);
    }
    // An existing file is replaced in one step. If the path is a symbolic link, the link itself is
    // replaced and its target is left alone.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, err, Direction::Write, path);
    }
    // The rename itself must reach the disk for the new file to survive a power loss.
    syncFolder(folder);
    return true;
}

// Opening empties an existing file at once, so a failure later leaves it cut short. In return the
// file stays the same one, with its mode and its hard links; a new file gets 0666 less the process
// mask.
bool writeInPlace(const std::string& path, const std::uint8_t* data, std::size_t size, NSError* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, errno, Direction::Write, path);
    if (!writeAll(fd, data, size)) {
        const int err = errno;
        ::close(fd);
        return fail(error, err, Direction::Write, path);
    }
    if (::close(fd) != 0) return fail(error, errno, Direction::Write, path);
    return true;
}

Date dateOf(const struct statx_timestamp& t) { return Date{double(t.tv_sec) + double(t.tv_nsec) / 1e9}; }

// The mask strips the permission bits and leaves the type; a kind without a case, such as a named
// pipe, reads as Unknown.
NSFileType typeOf(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return NSFileType::Regular;
    case S_IFDIR: return NSFileType::Directory;
    case S_IFLNK: return NSFileType::SymbolicLink;
    case S_IFSOCK: return NSFileType::Socket;
    case S_IFCHR: return NSFileType::CharacterSpecial;
    case S_IFBLK: return NSFileType::BlockSpecial;
    default: return NSFileType::Unknown;
    }
}

// Copies one item (recursively for folders). On failure fills the error and answers false;
// the caller removes what was made.
bool copyItem(const std::string& source, const std::string& destination, NSError* error) {
    struct stat info;
    // lstat looks at a link itself, so links are copied as links and the recursion does not follow
    // one out of the tree or round in a circle.
    if (::lstat(source.c_str(), &info) != 0) return fail(error, errno, Direction::Read, source);
    if (S_ISLNK(info.st_mode)) {
        // The size of a link is the length of its target, but some file systems report 0, so 4096
        // bytes stand in. readlink adds no NUL and answers the length, to which the string is cut.
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(source.c_str(), target.data(), target.size());
        if (length < 0) return fail(error, errno, Direction::Read, source);
        target.resize(std::size_t(length));
        if (::symlink(target.c_str(), destination.c_str()) != 0) return fail(error, errno, Direction::Write, destination);
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        // The owner gets full access at first so that the content can be created even when the
        // source folder is read-only; the real mode is set after the last entry.
        if (::mkdir(destination.c_str(), 0700) != 0) return fail(error, errno, Direction::Write, destination);
        DIR* folder = ::opendir(source.c_str());
        if (!folder) return fail(error, errno, Direction::Read, source);
        bool ok = true;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            // The call that failed has filled the error already, so this level just stops and
            // passes false up.
            if (!copyItem(source + "/" + name, destination + "/" + name, error)) {
                ok = false;
                break;
            }
        }
        ::closedir(folder);
        if (ok) ::chmod(destination.c_str(), info.st_mode & 07777);
        return ok;
    }
    // Pipes, sockets and devices have no fixed content to copy, and opening a pipe could wait for
    // a writer. ENOTSUP has no case in codeFor, so it becomes the unknown read failure.
    if (!S_ISREG(info.st_mode)) return fail(error, ENOTSUP, Direction::Read, source);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(error, errno, Direction::Read, source);
    // O_EXCL makes the open fail if something already has this name, so an existing file is not
    // overwritten.
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return fail(error, err, Direction::Write, destination);
    }
    std::uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = fail(error, errno, Direction::Read, source);
            break;
        }
        if (got == 0) break;
        if (!writeAll(out, buffer, std::size_t(got))) {
            ok = fail(error, errno, Direction::Write, destination);
            break;
        }
    }
    ::close(in);
    // With ok already false, an error from close is passed over, so the first failure stays in the
    // error.
    if (::close(out) != 0 && ok) ok = fail(error, errno, Direction::Write, destination);
    return ok;
}

// Removes one item, folders with their content; answers the errno of the first failure, or 0.
int removeTree(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return errno;
    // A symbolic link is unlinked itself, even when it points to a folder, so its target's content
    // is not touched.
    if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : errno;
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return errno;
    int first = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A failure does not stop the loop: the other entries are still removed, and the first
        // errno is kept for the answer.
        if (const int err = removeTree(path + "/" + name); err && !first) first = err;
    }
    ::closedir(folder);
    // With an entry left behind, rmdir could only add that the folder is not empty and would hide
    // the real cause.
    if (first) return first;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

// ----- text decoding -----

std::string decodeUTF16(const std::uint8_t* p, std::size_t n, bool bigEndian) {
    std::string out;
    out.reserve(n);
    auto unit = [&](std::size_t i) -> char16_t {
        // The bytes 20 AC give U+20AC in big-endian order; little-endian text stores them as AC
        // 20.
        return bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i]);
    };
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const char16_t u = unit(i);
        // A high surrogate needs two more whole bytes after it, which i + 3 < n makes sure of. The
        // units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                // Steps over the second unit of the pair; the loop's own step covers the first.
                i += 2;
                continue;
            }
        }
        appendUTF8(out, u);  // a lone surrogate becomes U+FFFD there
    }
    if (i < n) appendUTF8(out, 0xFFFD);  // an odd trailing byte
    return out;
}

std::string decodeUTF32(const std::uint8_t* p, std::size_t n, bool bigEndian) {
    std::string out;
    out.reserve(n / 2);
    std::size_t i = 0;
    for (; i + 3 < n; i += 4) {
        // The bytes are widened to an unsigned type before shifting, because a byte of 0x80 or
        // more moved up by 24 would not fit in a signed int.
        const char32_t c = bigEndian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | p[i + 3]
                                     : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 1]) << 8 | p[i];
        appendUTF8(out, c);
    }
    // One to three bytes left at the end become a single U+FFFD.
    if (i < n) appendUTF8(out, 0xFFFD);
    return out;
}

// Each byte is its own code point, so this accepts any input: E9 becomes U+00E9, two bytes in
// UTF-8. The reserve leaves some room for that growth.
std::string decodeLatin1(const std::uint8_t* p, std::size_t n) {
    std::string out;
    out.reserve(n + n / 4);
    for (std::size_t i = 0; i < n; ++i) appendUTF8(out, p[i]);
    return out;
}

}  // namespace

NSFileManager& NSFileManager::defaultManager() {
    // Built at the first call; the language makes that initialization happen once even when
    // threads arrive together.
    static NSFileManager manager;
    return manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as missing. The
    // out-parameter is set on this path too, so callers need not initialize it.
    if (!validPath(path) || ::stat(path.c_str(), &info) != 0) {
        if (isDirectory) *isDirectory = false;
        return false;
    }
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

std::optional<NSFileAttributes> NSFileManager::attributesOfItemAtPath(const std::string& path, NSError* error) const {
    // A path that is empty or holds a NUL is reported like a missing file. The comma lets one
    // statement fill the error and answer std::nullopt.
    if (!validPath(path)) return fail(error, ENOENT, Direction::Read, path), std::nullopt;
    struct statx info;
    // statx is used because plain stat has no creation time. Symbolic links are not followed, so a
    // link's attributes are its own.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return fail(error, errno, Direction::Read, path), std::nullopt;
    NSFileAttributes attributes;
    attributes.fileType = typeOf(info.stx_mode);
    attributes.fileSize = info.stx_size;
    attributes.fileModificationDate = dateOf(info.stx_mtime);
    // The mask tells whether the file system supplied a creation time; otherwise the earlier of
    // the modification and status change times stands in.
    attributes.fileCreationDate = (info.stx_mask & STATX_BTIME) ? dateOf(info.stx_btime)
                                                                 : std::min(dateOf(info.stx_mtime), dateOf(info.stx_ctime));
    attributes.filePosixPermissions = info.stx_mode & 07777;
    return attributes;
}

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                                 NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Read, path), std::nullopt;
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return fail(error, errno, Direction::Read, path), std::nullopt;
    std::vector<std::string> names;
    // readdir answers null both at the end and on failure, and errno alone tells them apart, so it
    // must be 0 beforehand and saved before closedir.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int err = errno;
    ::closedir(folder);
    if (err) return fail(error, err, Direction::Read, path), std::nullopt;
    // The file system gives names in no useful order; sorting by bytes makes the result
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                          NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Write, path);
    if (!withIntermediateDirectories) {
        if (::mkdir(path.c_str(), 0777) != 0) return fail(error, errno, Direction::Write, path);
        return true;
    }
    // Each missing folder from the top down; one that exists as something else stops it.
    std::size_t position = 0;
    while (position != std::string::npos) {
        // Searching from position + 1 steps over a leading slash. "/a/b" is handled as "/a" and
        // then as "/a/b", when no further slash is found and the loop ends.
        position = path.find('/', position + 1);
        const std::string prefix = path.substr(0, position);
        // A doubled or trailing slash gives a prefix such as "a/", whose folder was dealt with in
        // the round before.
        if (prefix.empty() || prefix.back() == '/') continue;
        if (::mkdir(prefix.c_str(), 0777) == 0) continue;
        const int err = errno;
        struct stat info;
        // A folder that is already there, also through a symbolic link, counts as done, so
        // repeating the call succeeds and so does losing a race to another creator.
        if (err == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        return fail(error, err == EEXIST ? EEXIST : err, Direction::Write, prefix == path ? path : prefix);
    }
    return true;
}

bool NSFileManager::moveItemAtPath(const std::string& source, const std::string& destination, NSError* error) const {
    struct stat info;
    if (!validPath(source) || ::lstat(source.c_str(), &info) != 0) return fail(error, ENOENT, Direction::Write, source);
    if (!validPath(destination)) return fail(error, ENOENT, Direction::Write, destination);
    // The kernel checks the destination and renames in one step, so an item that appears there at
    // the last moment gives EEXIST and is not replaced.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without no-replace renames: check, then rename.
        if (::lstat(destination.c_str(), &info) == 0) return fail(error, EEXIST, Direction::Write, destination);
        if (::rename(source.c_str(), destination.c_str()) == 0) return true;
        err = errno;
    }
    // A rename cannot cross file systems, so the move becomes a copy followed by removing the
    // source.
    if (err == EXDEV) {
        if (!copyItemAtPath(source, destination, error)) return false;
        // If the source cannot be removed in full, the finished copy stays and the move still
        // answers false, with an error naming the source.
        if (const int removeError = removeTree(source)) return fail(error, removeError, Direction::Write, source);
        return true;
    }
    // The source was seen a moment ago, so ENOENT is put down to the destination's missing folder
    // and the error names the destination, as it does for EEXIST.
    return fail(error, err, Direction::Write, err == EEXIST || err == ENOENT ? destination : source);
}

bool NSFileManager::copyItemAtPath(const std::string& source, const std::string& destination, NSError* error) const {
    struct stat info;
    if (!validPath(source) || ::lstat(source.c_str(), &info) != 0) return fail(error, ENOENT, Direction::Read, source);
    if (!validPath(destination)) return fail(error, ENOENT, Direction::Write, destination);
    // lstat makes a symbolic link at the destination count as taken, even when it points nowhere.
    if (::lstat(destination.c_str(), &info) == 0) return fail(error, EEXIST, Direction::Write, destination);
    if (copyItem(source, destination, error)) return true;
    // A failed copy can leave part of a tree behind. The check above found the destination free,
    // so what is there now is treated as the copy's own. The result of the removal is dropped so
    // that the error still tells why the copy failed.
    removeTree(destination);
    return false;
}

bool NSFileManager::removeItemAtPath(const std::string& path, NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Write, path);
    // After a failure part of a folder may be gone already, since removal goes on past entries it
    // cannot delete.
    if (const int err = removeTree(path)) return fail(error, err, Direction::Write, path);
    return true;
}

bool NSFileManager::createFileAtPath(const std::string& path, const Bytes& contents,
                                     std::optional<unsigned> posixPermissions, NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Write, path);
    // An existing file is replaced, not refused; without permissions it passes its mode on to the
    // new one.
    return writeAtomically(path, contents.data(), contents.size(), posixPermissions, error);
}

bool NSFileManager::writeData(const std::string& path, const Bytes& data, bool atomically, NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Write, path);
    // No permissions are passed, so an atomic write keeps the mode of the file it replaces.
    return atomically ? writeAtomically(path, data.data(), data.size(), std::nullopt, error)
                      : writeInPlace(path, data.data(), data.size(), error);
}

bool NSFileManager::writeString(const std::string& path, std::string_view text, bool atomically, NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Write, path);
    // The text goes out byte for byte, with no byte order mark added.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return atomically ? writeAtomically(path, bytes, text.size(), std::nullopt, error)
                      : writeInPlace(path, bytes, text.size(), error);
}

std::optional<Bytes> NSFileManager::contentsAtPath(const std::string& path, NSError* error) const {
    if (!validPath(path)) return fail(error, ENOENT, Direction::Read, path), std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(error, errno, Direction::Read, path), std::nullopt;
    Bytes bytes;
    struct stat info;
    // Linux lets a folder be opened for reading and refuses only the read, so folders are turned
    // away here.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(error, EISDIR, Direction::Read, path), std::nullopt;
    }
    // The size is just a hint for the reserve. Files under /proc report 0 and still have content,
    // so the loop reads until read answers 0.
    if (info.st_size > 0) bytes.reserve(std::size_t(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            return fail(error, err, Direction::Read, path), std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

// Marks are tried first, then valid UTF-8, then Latin-1, which takes any bytes. Once the file has
// been read, decoding therefore gives a text, and std::nullopt means the read failed.
std::optional<std::string> NSFileManager::stringWithContentsOfFile(const std::string& path, TextEncoding* usedEncoding,
                                                                   NSError* error) const {
    const auto bytes = contentsAtPath(path, error);
    if (!bytes) return std::nullopt;
    const std::uint8_t* p = bytes->data();
    const std::size_t n = bytes->size();
    auto report = [&](TextEncoding encoding, std::string text) {
        if (usedEncoding) *usedEncoding = encoding;
        return std::optional<std::string>(std::move(text));
    };
    // Four-byte marks first: FF FE 00 00 also starts like the UTF-16 little-endian mark.
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
        return report(TextEncoding::UTF32LittleEndian, decodeUTF32(p + 4, n - 4, false));
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)
        return report(TextEncoding::UTF32BigEndian, decodeUTF32(p + 4, n - 4, true));
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        // The mark is dropped when the rest is valid UTF-8. Otherwise it is not trusted as a mark,
        // and the whole file, those three bytes included, is read as Latin-1.
        if (isValidUTF8(p + 3, n - 3)) return report(TextEncoding::UTF8, std::string(p + 3, p + n));
        return report(TextEncoding::ISOLatin1, decodeLatin1(p, n));
    }
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return report(TextEncoding::UTF16LittleEndian, decodeUTF16(p + 2, n - 2, false));
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return report(TextEncoding::UTF16BigEndian, decodeUTF16(p + 2, n - 2, true));
    if (isValidUTF8(p, n)) return report(TextEncoding::UTF8, std::string(p, p + n));
    return report(TextEncoding::ISOLatin1, decodeLatin1(p, n));
}

// Rebuilds an error from the dictionary fileError stores, keeping its domain, code and
// description. An underlying error given as plain text has no code to rebuild from and gives
// std::nullopt.
std::optional<NSError> NSFileManager::underlyingError(const NSError& error) {
    const Value& underlying = error.userInfo().get(NSUnderlyingErrorKey);
    if (!underlying.isDictionary()) return std::nullopt;
    const Value& description = underlying["NSLocalizedDescription"];
    return NSError::withDescription(underlying["domain"].stringValue(), underlying["code"].intValue(),
                                    description.stringValue());
}

// Passing an empty function removes the hook. A write that has already copied the old one still
// calls it.
void NSFileManager::setBeforeRenameHookForTesting(std::function<bool(const std::string&)> hook) {
    std::lock_guard lock(hookMutex);
    beforeRenameHook = std::move(hook);
}
