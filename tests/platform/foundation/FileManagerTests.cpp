/*
 * Runs the file manager against a real temporary folder and compares its results with the state of
 * the disk. Failures are described as table rows and go through one checker, which looks at the
 * Cocoa code, the path and the POSIX error beneath. The other tests cover listing, attributes,
 * copying and moving, atomic replacement and the detection of text encodings. Permission checks
 * run in a forked child when the tests run as root.
 */
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using Encoding = NSFileManager::TextEncoding;

NSFileManager& files() { return NSFileManager::defaultManager(); }

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A failed read gives a visible marker, so a comparison fails with a readable message instead of
// dereferencing an empty optional.
std::string read(const std::string& path) {
    const auto data = files().contentsAtPath(path);
    return data ? std::string(data->begin(), data->end()) : "<missing>";
}

// The mask drops the file type and keeps the permission and special bits: 0100640 becomes 0640. A
// failed stat leaves the zeroed struct, so the result is 0. Links are followed.
unsigned modeOf(const std::string& path) {
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class FileManager : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.string() + "/" + name; }
    // A failed ASSERT here leaves only this helper; the test itself goes on.
    void write(const std::string& name, std::string_view text) const {
        ASSERT_TRUE(files().writeData(path(name), bytes(text), false));
    }

    TemporaryDirectory dir_;
};

// `operation` returns whether the call succeeded, and `path` is the one the error must name, which
// need not be the one passed in.
struct ErrorCase {
    const char* what;
    std::function<bool(NSError*)> operation;
    std::int64_t code;
    std::string path;
    int posix;
};

// The ASSERTs return from this function only, so one bad row does not keep the later rows from
// being checked.
void expectError(const ErrorCase& c) {
    SCOPED_TRACE(c.what);
    NSError error;
    ASSERT_FALSE(c.operation(&error));
    EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.userInfo().get(NSFilePathErrorKey).stringValue(), c.path);
    EXPECT_FALSE(error.localizedDescription().empty());
    const auto underlying = NSFileManager::underlyingError(error);
    // Must hold before the optional is dereferenced below.
    ASSERT_TRUE(underlying.has_value());
    EXPECT_EQ(underlying->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(underlying->code(), c.posix);
    EXPECT_EQ(underlying->localizedDescription(), std::generic_category().message(c.posix));
}

TEST_F(FileManager, FailuresCarryTheirCodePathAndSystemError) {
    write("file", "old");
    ASSERT_TRUE(files().createDirectoryAtPath(path("folder"), false));
    const std::string missing = path("missing");
    // The same ENOENT maps to different codes: reading gives NSFileReadNoSuchFileError, while
    // creating, moving or removing gives NSFileNoSuchFileError. The path names the item at fault,
    // so a move onto an existing item reports the destination and a move of a missing one the
    // source. Creating "file/sub" reports "file", the component that blocked the way. /dev/full is
    // a Linux device whose writes fail with ENOSPC; that write is not atomic, since an atomic one
    // would start with a temporary file in /dev.
    const ErrorCase cases[] = {
        {"attributes of a missing item", [&](NSError* e) { return files().attributesOfItemAtPath(missing, e).has_value(); },
         NSFileReadNoSuchFileError, missing, ENOENT},
        {"listing a missing folder", [&](NSError* e) { return files().contentsOfDirectoryAtPath(missing, e).has_value(); },
         NSFileReadNoSuchFileError, missing, ENOENT},
        {"reading a missing file", [&](NSError* e) { return files().contentsAtPath(missing, e).has_value(); },
         NSFileReadNoSuchFileError, missing, ENOENT},
        {"folder without its parent", [&](NSError* e) { return files().createDirectoryAtPath(missing + "/sub", false, e); },
         NSFileNoSuchFileError, missing + "/sub", ENOENT},
        {"folder over an existing folder", [&](NSError* e) { return files().createDirectoryAtPath(path("folder"), false, e); },
         NSFileWriteFileExistsError, path("folder"), EEXIST},
        {"folders through a file", [&](NSError* e) { return files().createDirectoryAtPath(path("file/sub"), true, e); },
         NSFileWriteFileExistsError, path("file"), EEXIST},
        {"moving onto an existing item", [&](NSError* e) { return files().moveItemAtPath(path("file"), path("folder"), e); },
         NSFileWriteFileExistsError, path("folder"), EEXIST},
        {"moving a missing item", [&](NSError* e) { return files().moveItemAtPath(missing, path("elsewhere"), e); },
         NSFileNoSuchFileError, missing, ENOENT},
        {"copying onto an existing item", [&](NSError* e) { return files().copyItemAtPath(path("folder"), path("file"), e); },
         NSFileWriteFileExistsError, path("file"), EEXIST},
        {"removing a missing item", [&](NSError* e) { return files().removeItemAtPath(missing, e); }, NSFileNoSuchFileError,
         missing, ENOENT},
        {"writing into a missing folder", [&](NSError* e) { return files().writeData(missing + "/x", bytes("x"), true, e); },
         NSFileNoSuchFileError, missing + "/x", ENOENT},
        {"a full disk", [&](NSError* e) { return files().writeData("/dev/full", bytes("x"), false, e); },
         NSFileWriteOutOfSpaceError, "/dev/full", ENOSPC},
    };
    for (const auto& c : cases) expectError(c);
    // Nothing was harmed by the failed move and copy.
    EXPECT_EQ(read(path("file")), "old");
    bool isDirectory = false;
    EXPECT_TRUE(files().fileExistsAtPath(path("folder"), &isDirectory) && isDirectory);
}

// Permission checks do not apply to root, so as root the check runs in a child that has
// become an ordinary user.
void asOrdinaryUser(const std::function<void()>& check) {
    // Without root the permissions already apply, so no child is needed.
    if (::geteuid() != 0) return check();
    // Failures recorded in the child stay in its copy of the memory, so only its exit status tells
    // the parent. The child leaves through _exit, which skips destructors and exit handlers and
    // leaves the fixture's cleanup to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it. Status 3 keeps a failed switch apart from failed checks, which give 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        check();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has not exited normally and counts as a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged checks failed";
}

TEST_F(FileManager, PermissionFailures) {
    // Lets the other user pass through the temporary folder, so that the refusals come from the
    // locked items and not from this folder.
    ASSERT_EQ(::chmod(dir_.string().c_str(), 0755), 0);
    ASSERT_TRUE(files().createDirectoryAtPath(path("locked"), false));
    write("locked/secret", "s");
    ASSERT_EQ(::chmod(path("locked/secret").c_str(), 0000), 0);
    // Done last, since nothing can be created inside afterwards by an ordinary user. Mode 0555
    // still lets anyone enter, so reading the secret fails because of the file's own mode 0000.
    ASSERT_EQ(::chmod(path("locked").c_str(), 0555), 0);
    asOrdinaryUser([&] {
        const ErrorCase cases[] = {
            {"writing into a read-only folder",
             [&](NSError* e) { return files().writeData(path("locked/new"), bytes("x"), true, e); },
             NSFileWriteNoPermissionError, path("locked/new"), EACCES},
            {"a folder in a read-only folder",
             [&](NSError* e) { return files().createDirectoryAtPath(path("locked/sub"), false, e); },
             NSFileWriteNoPermissionError, path("locked/sub"), EACCES},
            {"reading an unreadable file", [&](NSError* e) { return files().contentsAtPath(path("locked/secret"), e).has_value(); },
             NSFileReadNoPermissionError, path("locked/secret"), EACCES},
        };
        for (const auto& c : cases) expectError(c);
    });
    ::chmod(path("locked").c_str(), 0755);
}

// The order goes by byte value: the dot comes before capitals, capitals before small letters, and
// "a" before the longer "a1". Folders are mixed in with files, hidden names are included, and "."
// and ".." are left out.
TEST_F(FileManager, ListingIsSortedByName) {
    for (const char* name : {"b.txt", "a2", "C.sql", ".hidden", "a"}) write(name, "x");
    ASSERT_TRUE(files().createDirectoryAtPath(path("a1"), false));
    const auto names = files().contentsOfDirectoryAtPath(dir_.string());
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "C.sql", "a", "a1", "a2", "b.txt"}));
    // An empty folder gives an empty list, not an empty optional, which would mean failure.
    EXPECT_EQ(files().contentsOfDirectoryAtPath(path("a1")), std::vector<std::string>{});
    NSError error;
    EXPECT_FALSE(files().contentsOfDirectoryAtPath(path("a"), &error).has_value());  // a file
    EXPECT_EQ(error.code(), NSFileReadUnknownError);
}

TEST_F(FileManager, ExistenceAndAttributes) {
    write("file", "12345");
    ASSERT_TRUE(files().createDirectoryAtPath(path("one/two/three"), true));
    ASSERT_TRUE(files().createDirectoryAtPath(path("one/two"), true));  // already there: fine
    ASSERT_EQ(::symlink(path("one").c_str(), path("link").c_str()), 0);

    // Starts as true, so the false expected below proves that the call wrote it.
    bool isDirectory = true;
    EXPECT_TRUE(files().fileExistsAtPath(path("file"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(files().fileExistsAtPath(path("link"), &isDirectory));  // follows the link
    EXPECT_TRUE(isDirectory);
    EXPECT_FALSE(files().fileExistsAtPath(path("nothing"), &isDirectory));
    EXPECT_FALSE(files().fileExistsAtPath(""));

    // The first entry is the access time and the second the modification time. The half second
    // shows that fractions survive: 1700000000 s and 500000000 ns give 1700000000.5.
    const timespec times[2] = {{1700000000, 0}, {1700000000, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("file").c_str(), times, 0), 0);
    const auto file = files().attributesOfItemAtPath(path("file"));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->fileType, NSFileType::Regular);
    EXPECT_EQ(file->fileSize, 5u);
    EXPECT_DOUBLE_EQ(file->fileModificationDate.secondsSince1970, 1700000000.5);
    // The creation time cannot be set by the test, so it is only bounded: at most a second ahead
    // of the clock, and well above zero.
    EXPECT_LE(file->fileCreationDate.secondsSince1970, Clock::now().secondsSince1970 + 1);
    EXPECT_GT(file->fileCreationDate.secondsSince1970, 1.6e9);
    EXPECT_EQ(files().attributesOfItemAtPath(path("one"))->fileType, NSFileType::Directory);
    // Attributes describe the link itself, whereas fileExistsAtPath above followed it.
    EXPECT_EQ(files().attributesOfItemAtPath(path("link"))->fileType, NSFileType::SymbolicLink);
}

TEST_F(FileManager, CopyMoveAndRemoveWholeFolders) {
    ASSERT_TRUE(files().createDirectoryAtPath(path("tree/sub"), true));
    write("tree/sub/data", "payload");
    ASSERT_EQ(::chmod(path("tree/sub/data").c_str(), 0640), 0);
    // The relative target is resolved from the link's own folder, so the copied link leads to
    // copy/sub/data and not back into the original tree.
    ASSERT_EQ(::symlink("sub/data", path("tree/link").c_str()), 0);

    ASSERT_TRUE(files().copyItemAtPath(path("tree"), path("copy")));
    EXPECT_EQ(read(path("copy/sub/data")), "payload");
    EXPECT_EQ(modeOf(path("copy/sub/data")), 0640u);
    EXPECT_EQ(files().attributesOfItemAtPath(path("copy/link"))->fileType, NSFileType::SymbolicLink);
    EXPECT_EQ(read(path("copy/link")), "payload");

    ASSERT_TRUE(files().moveItemAtPath(path("copy"), path("moved")));
    EXPECT_FALSE(files().fileExistsAtPath(path("copy")));
    EXPECT_EQ(read(path("moved/sub/data")), "payload");

    ASSERT_TRUE(files().removeItemAtPath(path("moved")));
    EXPECT_FALSE(files().fileExistsAtPath(path("moved")));
    // A link goes, its target stays.
    ASSERT_TRUE(files().removeItemAtPath(path("tree/link")));
    EXPECT_EQ(read(path("tree/sub/data")), "payload");
}

// A plain rename cannot cross file systems, so this move has to carry the contents over and then
// remove the source.
TEST_F(FileManager, MovesAcrossFileSystems) {
    struct stat here{}, shm{};
    // Equal device numbers mean a single file system, where the test would prove nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir_.string().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    ASSERT_TRUE(files().createDirectoryAtPath(path("tree"), false));
    write("tree/data", "payload");
    // The process id keeps parallel runs apart. The target lies outside the fixture's folder, so
    // the test removes it itself at the end.
    const std::string target = "/dev/shm/stelvane-move-" + std::to_string(::getpid());
    ASSERT_TRUE(files().moveItemAtPath(path("tree"), target));
    EXPECT_FALSE(files().fileExistsAtPath(path("tree")));
    EXPECT_EQ(read(target + "/data"), "payload");
    files().removeItemAtPath(target);
}

TEST_F(FileManager, AtomicWritesReplaceWholeFilesOnly) {
    write("settings", "old");
    ASSERT_EQ(::chmod(path("settings").c_str(), 0640), 0);
    ASSERT_TRUE(files().writeString(path("settings"), "new", true));
    EXPECT_EQ(read(path("settings")), "new");
    EXPECT_EQ(modeOf(path("settings")), 0640u);  // the replaced file's mode is kept
    ASSERT_TRUE(files().createFileAtPath(path("private"), bytes("p"), 0600));
    EXPECT_EQ(modeOf(path("private")), 0600u);

    // A failure between the flush and the rename: the old file stays whole and no temporary
    // file is left behind.
    std::string temporary;
    // The hook gets the temporary file's path, and returning false makes the write fail at that
    // point.
    NSFileManager::setBeforeRenameHookForTesting([&](const std::string& t) {
        temporary = t;
        return false;
    });
    NSError error;
    EXPECT_FALSE(files().writeString(path("settings"), "newer", true, &error));
    // The hook is static and would outlive this test, still holding a reference to the local
    // `temporary`, so it is cleared before the checks.
    NSFileManager::setBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(error.code(), NSFileWriteUnknownError);
    EXPECT_EQ(read(path("settings")), "new");
    // rfind with position 0 gives 0 only if the path begins with the folder. A rename within one
    // folder stays on one file system, which the atomic replacement relies on.
    EXPECT_EQ(temporary.rfind(dir_.string() + "/", 0), 0u) << "the temporary file lies in the same folder";
    EXPECT_FALSE(files().fileExistsAtPath(temporary));
    EXPECT_EQ(files().contentsOfDirectoryAtPath(dir_.string()), (std::vector<std::string>{"private", "settings"}));
}

TEST_F(FileManager, TextEncodingIsDetected) {
    // Marks decide first, and the UTF-32 little-endian mark has to be tried before the UTF-16 one,
    // whose two bytes it begins with. Without a mark, valid UTF-8 wins and anything else is read
    // as Latin-1. In UTF-16 the surrogates D83D and DE00 join to U+1F600, while a lone surrogate
    // becomes U+FFFD.
    struct Case {
        const char* what;
        // A string with an explicit length where the bytes contain zeros, since a plain literal
        // would end at the first one.
        std::string raw;
        const char* text;
        Encoding encoding;
    } cases[] = {
        {"plain UTF-8", "na\xc3\xafve \xe2\x82\xac", "na\u00efve \u20ac", Encoding::UTF8},
        {"UTF-8 with its mark", "\xef\xbb\xbfhi", "hi", Encoding::UTF8},
        {"Latin-1", "caf\xe9 \xa3", "caf\u00e9 \u00a3", Encoding::ISOLatin1},
        {"overlong UTF-8 is not UTF-8", "\xc0\xaf", "\u00c0\u00af", Encoding::ISOLatin1},
        {"UTF-16 little-endian", std::string("\xff\xfeh\0\xe9\0=\xd8\0\xde", 10), "h\u00e9\U0001F600", Encoding::UTF16LittleEndian},
        {"UTF-16 big-endian", std::string("\xfe\xff\0h\0\xe9", 6), "h\u00e9", Encoding::UTF16BigEndian},
        {"UTF-16 with a lone surrogate", std::string("\xff\xfe\x3d\xd8h\0", 6), "\ufffdh", Encoding::UTF16LittleEndian},
        {"UTF-32 little-endian", std::string("\xff\xfe\0\0h\0\0\0\0\xf6\x01\0", 12), "h\U0001F600", Encoding::UTF32LittleEndian},
        {"UTF-32 big-endian", std::string("\0\0\xfe\xff\0\0\0h", 8), "h", Encoding::UTF32BigEndian},
        {"empty", "", "", Encoding::UTF8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files().writeData(path("text"), Bytes(c.raw.begin(), c.raw.end()), true));
        // Set anew for each row, so that the result of an earlier row cannot pass for this one.
        Encoding used = Encoding(0);
        const auto text = files().stringWithContentsOfFile(path("text"), &used);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
        EXPECT_EQ(used, c.encoding);
    }
    // Text written is read back unchanged.
    const std::string words = "Gr\u00fc\u00dfe, \u65e5\u672c, \U0001F600\r\nline two";
    // The mixed scripts and the "\r\n" show that neither characters nor line endings are converted
    // on the way.
    ASSERT_TRUE(files().writeString(path("round"), words, false));
    EXPECT_EQ(files().stringWithContentsOfFile(path("round")), words);
}

}  // namespace
