/*
 * Checks where the application home comes from and when its folders appear. The home path is
 * shared by the whole process, so the fixture clears it after each test, and each test works under
 * a temporary directory of its own. Setting a path only notes it; the first NSHomeDirectory() call
 * makes the folders, which is why the tests look at the disk after that call.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Both answers are needed: a plain file exists too, but must not count as a folder.
bool isFolder(const std::string& path) {
    bool isDirectory = false;
    return NSFileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && isDirectory;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // Copied before the variable changes, since setenv may overwrite the text getenv points
        // to.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        // A variable that was unset is unset again, not left as an empty string.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

class HomeDirectory : public testing::Test {
protected:
    void TearDown() override { setHomeDirectory(""); }
    TemporaryDirectory dir_;
};

TEST_F(HomeDirectory, IsMadeWithItsFoldersOnFirstUse) {
    // The missing parent and the trailing slash are deliberate: "deep" has to be made as well, and
    // the answer comes back without the slash.
    const std::string home = dir_.string() + "/deep/home/";
    setHomeDirectory(home);
    EXPECT_FALSE(isFolder(dir_.string() + "/deep"));  // nothing until someone asks
    EXPECT_EQ(NSHomeDirectory(), dir_.string() + "/deep/home");
    struct stat info{};
    ASSERT_EQ(::stat(NSHomeDirectory().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: all for the owner, none for
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* sub : {"Documents", "Library/Private Documents", "Library/Preferences", "Library/Caches", "tmp"})
        EXPECT_TRUE(isFolder(NSHomeDirectory() + "/" + sub)) << sub;

    EXPECT_EQ(NSTemporaryDirectory(), NSHomeDirectory() + "/tmp/");
    struct Case {
        NSSearchPathDirectory directory;
        const char* under;
    } cases[] = {{NSDocumentDirectory, "/Documents"},
                 {NSLibraryDirectory, "/Library"},
                 {NSCachesDirectory, "/Library/Caches"},
                 {NSApplicationSupportDirectory, "/Library/Application Support"},
                 {NSUserDirectory, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(NSSearchPathForDirectoriesInDomains(c.directory, NSUserDomainMask, true),
                  std::vector<std::string>{NSHomeDirectory() + c.under});
        EXPECT_EQ(directoryPath(c.directory), NSHomeDirectory() + c.under);
    }
    EXPECT_TRUE(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSSearchPathDomainMask(8), true).empty());
}

TEST_F(HomeDirectory, ComesFromTheEnvironmentUnlessSet) {
    const std::string fromEnvironment = dir_.string() + "/env-home";
    {
        ScopedEnvironment home("STELVANE_HOME", fromEnvironment.c_str());
        // Cleared once the variable is in place, so that the next NSHomeDirectory() finds it.
        setHomeDirectory("");
        EXPECT_EQ(NSHomeDirectory(), fromEnvironment);
        setHomeDirectory(dir_.string() + "/flag-home");  // --home wins over the environment
        EXPECT_EQ(NSHomeDirectory(), dir_.string() + "/flag-home");
    }
    {
        // Must be absent, or a value from the developer's own shell would win over HOME.
        ScopedEnvironment noHome("STELVANE_HOME", nullptr);
        ScopedEnvironment user("HOME", dir_.string().c_str());
        setHomeDirectory("");
        EXPECT_EQ(NSHomeDirectory(), dir_.string() + "/.local/share/stelvane");
        EXPECT_TRUE(isFolder(dir_.string() + "/.local/share/stelvane/Documents"));
    }
}

TEST_F(HomeDirectory, AFileInTheWayDoesNotStopTheOtherFolders) {
    const std::string home = dir_.string() + "/home";
    ASSERT_TRUE(NSFileManager::defaultManager().createDirectoryAtPath(home + "/Library", true));
    ASSERT_TRUE(NSFileManager::defaultManager().writeString(home + "/Library/Private Documents", "a file", false));
    // Read before the home is set, as setting it must change the number.
    const auto generation = homeDirectoryGeneration();
    setHomeDirectory(home);
    EXPECT_NE(homeDirectoryGeneration(), generation);
    EXPECT_EQ(NSHomeDirectory(), home);
    EXPECT_FALSE(isFolder(home + "/Library/Private Documents"));
    EXPECT_TRUE(isFolder(home + "/Library/Preferences"));
    EXPECT_TRUE(isFolder(home + "/tmp"));
}

}  // namespace
