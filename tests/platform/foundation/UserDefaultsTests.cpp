/*
 * Exercises the settings store from the first registered default to the JSON file on disk and
 * back. The tests work on one process-wide object: setters change it in memory, synchronize writes
 * the file, and a reset makes the next access load the file as a new start would. Some tests use
 * child processes to cover a normal exit, a kill in the middle of a write and a separate reader.
 * Others plant a broken file or make the write fail, then check what survives and what the caller
 * is told.
 */
#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/support/Python.h"

extern char** environ;

namespace {

// Fetches the object on every use instead of keeping a reference, because tests reset it and move
// the home in between.
NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
NSFileManager& fileManager() { return NSFileManager::defaultManager(); }

// A missing file gives a marker text, so it cannot be mistaken for an empty one in a comparison.
std::string fileText(const std::string& path) {
    const auto data = fileManager().contentsAtPath(path);
    return data ? std::string(data->begin(), data->end()) : "<missing>";
}

// Blocks until the child ends and returns the raw wait status; callers take it apart with
// WIFEXITED, WIFSIGNALED and their companions.
int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

using UserDefaults = FreshHome;

TEST_F(UserDefaults, RegisteredValuesAnswerUntilSomethingIsStored) {
    defaults().registerDefaults(Dictionary{{"tiles", 31}, {"sslvalidation", true}, {"bartheme", "Blue"}});
    EXPECT_EQ(defaults().integerForKey("tiles"), 31);
    EXPECT_TRUE(defaults().boolForKey("sslvalidation"));
    EXPECT_EQ(defaults().stringForKey("bartheme"), "Blue");
    EXPECT_TRUE(defaults().objectForKey("never").isNil());
    EXPECT_EQ(defaults().filePath(), home() + "/Library/Preferences/Stelvane.json");

    // Reading and synchronising write nothing.
    EXPECT_TRUE(defaults().synchronize());
    // Registered values live in memory as a fallback and are not pending changes, so there is
    // still nothing to save.
    EXPECT_FALSE(fileManager().fileExistsAtPath(defaults().filePath()));

    defaults().setInteger(20, "tiles");
    EXPECT_EQ(defaults().integerForKey("tiles"), 20);
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_TRUE(fileManager().fileExistsAtPath(defaults().filePath()));
    struct stat info{};
    ASSERT_EQ(::stat(defaults().filePath().c_str(), &info), 0);
    // The mask leaves out the file type bits of st_mode; what remains must be read and write for
    // the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Removing the stored value shows the registered one again.
    defaults().removeObjectForKey("tiles");
    EXPECT_EQ(defaults().integerForKey("tiles"), 31);
    defaults().setObject(Value(), "bartheme");  // Nil removes too
    EXPECT_EQ(defaults().stringForKey("bartheme"), "Blue");
}

TEST_F(UserDefaults, TypedReadsCoerceAsThePlatformDoes) {
    struct Case {
        // Strings are read by their leading number, after blanks: "42abc" gives 42, and " -7.5"
        // gives -7 as an integer, cut toward zero. Words such as "YES" count as true but have no
        // number, so they read as 0.
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        // Empty for arrays and null, which have no string form here; numbers do have one, and
        // false reads as "0".
        std::optional<std::string> asString;
    } cases[] = {
        {"YES", true, 0, 0, "YES"},
        {"1", true, 1, 1, "1"},
        {"true", true, 0, 0, "true"},
        {"no", false, 0, 0, "no"},
        {"42abc", true, 42, 42, "42abc"},
        {" -7.5", true, -7, -7.5, " -7.5"},
        {12, true, 12, 12, "12"},
        {2.5, true, 2, 2.5, "2.5"},
        {false, false, 0, 0, "0"},
        {Value::array({1}), false, 0, 0, std::nullopt},
        {Value::null(), false, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.description());
        ASSERT_TRUE(defaults().setObject(c.stored, "key"));
        EXPECT_EQ(defaults().boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults().integerForKey("key"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey("key"), c.asDouble);
        EXPECT_EQ(defaults().stringForKey("key"), c.asString);
    }
    defaults().setObject(Value::array({"en"}), "AppleLanguages");
    EXPECT_EQ(defaults().arrayForKey("AppleLanguages"), (Array{"en"}));
    // A collection getter answers nothing when the stored value is of another kind, just as it
    // does for a missing key.
    EXPECT_FALSE(defaults().dictionaryForKey("AppleLanguages").has_value());
    defaults().setObject(Value::dictionary({{"a", 1}}), "map");
    EXPECT_EQ(defaults().dictionaryForKey("map"), (Dictionary{{"a", 1}}));
    EXPECT_FALSE(defaults().arrayForKey("missing").has_value());
    EXPECT_FALSE(defaults().boolForKey("missing"));
}

TEST_F(UserDefaults, ValuesJSONCannotHoldAreRefused) {
    defaults().setDouble(1.5, "ratio");
    EXPECT_FALSE(defaults().setObject(Value(std::nan("")), "ratio"));
    // The infinity sits inside an array, so the check has to go down into containers and not stop
    // at the outer value.
    EXPECT_FALSE(defaults().setObject(Value::array({INFINITY}), "ratio"));
    EXPECT_FALSE(defaults().setObject(Value(std::string("\xff\xfe")), "ratio"));
    // A refused value leaves the earlier one in place, and because it never entered the store, the
    // synchronize below still succeeds.
    EXPECT_EQ(defaults().doubleForKey("ratio"), 1.5);
    EXPECT_TRUE(defaults().synchronize());
}

// Shared by the test that reads the file with Python and the one that starts a child process. Both
// spell out these values again, so a change here must be made there too. The stored port differs
// from the registered one, which shows which of the two reached the file, and the text needs both
// non-ASCII letters and escaped quotes to survive.
void storeSettings() {
    defaults().registerDefaults(Dictionary{{"listenerPort", 12345}});
    defaults().setInteger(8080, "listenerPort");
    defaults().setObject("Default", "bartheme");
    defaults().setBool(true, "debug");
    defaults().setObject(Value::array({"en"}), "AppleLanguages");
    defaults().setObject("Gr\u00fc\u00dfe \"quoted\"", "text");
}

TEST_F(UserDefaults, TheFileIsPlainJSON) {
    storeSettings();
    ASSERT_TRUE(defaults().synchronize());
    // Python's own JSON parser reads the file, independently of the code that wrote it. It prints
    // True for the flag only if a JSON boolean was stored, not the number 1.
    const std::string script =
        "import json,sys; d=json.load(open(sys.argv[1], encoding='utf-8'));"
        "print(d['listenerPort'], d['bartheme'], d['debug'], d['AppleLanguages'], d['text'], 'tiles' in d)";
    EXPECT_EQ(runPythonReader({"-c", script, defaults().filePath()}).output,
              "8080 Default True ['en'] Gr\u00fc\u00dfe \"quoted\" False\n");
}

// Run by the test below in a new process with STELVANE_HOME set; skipped otherwise.
TEST(UserDefaultsChild, ReadsWhatAnEarlierProcessStored) {
    // In an ordinary run the variable is unset and the settings expected below do not exist, so
    // the test steps aside.
    if (!std::getenv("STELVANE_DEFAULTS_CHILD")) GTEST_SKIP() << "runs only as a child of another test";
    EXPECT_EQ(defaults().filePath(), std::string(std::getenv("STELVANE_HOME")) + "/Library/Preferences/Stelvane.json");
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 8080);
    EXPECT_EQ(defaults().stringForKey("bartheme"), "Default");
    EXPECT_TRUE(defaults().boolForKey("debug"));
    EXPECT_EQ(defaults().arrayForKey("AppleLanguages"), (Array{"en"}));
    EXPECT_EQ(defaults().stringForKey("text"), "Gr\u00fc\u00dfe \"quoted\"");
}

TEST_F(UserDefaults, ANewProcessReadsWhatWasStored) {
    storeSettings();
    ASSERT_TRUE(defaults().synchronize());

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An inherited home is dropped so that the one appended below is the only entry of that
        // name. The GTEST_ variables go as well, since sharding or output options meant for the
        // parent would act on the child too.
        if (entry.rfind("STELVANE_HOME=", 0) != 0 && entry.rfind("GTEST_", 0) != 0) environment.push_back(entry);
    }
    environment.push_back("STELVANE_HOME=" + home());
    environment.push_back("STELVANE_DEFAULTS_CHILD=1");
    std::vector<char*> envp;
    // These pointers lead into the strings of the environment vector, so nothing may be added to
    // it from here until the spawn. The list must end with a null pointer.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=UserDefaultsChild.ReadsWhatAnEarlierProcessStored";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    // Starts this same test program again, with a filter that selects the one child test. A
    // spawned process shares no memory with the parent, so the values can reach it only through
    // the file.
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    const int status = waitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process did not read the stored values";
}

// Every start stores the version and product again; the file (and its fsyncs) is written only
// when what it would hold changes. A written file is a new one: the write goes through a rename.
TEST_F(UserDefaults, StoringWhatTheFileHoldsWritesNothing) {
    defaults().setObject(Value("1.0.0"), "version");
    defaults().setInteger(1, "tiles");
    defaults().setObject(Value(Array{Value(1), Value("a")}), "list");
    ASSERT_TRUE(defaults().synchronize());
    // The inode number serves as the file's identity: a replacement made by rename has another
    // one, whereas equal content would not reveal a second write. Zero stands for a missing file.
    const auto inode = [&] {
        struct stat info{};
        return ::stat(defaults().filePath().c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    NSUserDefaults::resetStandardUserDefaults();  // as the next start: loaded from the file
    // Taken after the reset, so the comparison below covers just the setters and the synchronize
    // that follow.
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));

    defaults().setObject(Value("1.0.0"), "version");
    defaults().setInteger(1, "tiles");
    defaults().setObject(Value(Array{Value(1), Value("a")}), "list");
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_EQ(inode(), written) << "the same values were written again";

    // A changed value is written.
    defaults().setDouble(1.5, "tiles");
    EXPECT_TRUE(defaults().synchronize());
    // Replacing 1 by 1.5 makes the content differ, so this time a new file must take the old one's
    // place.
    EXPECT_NE(inode(), written);
    EXPECT_NE(fileText(defaults().filePath()).find("1.5"), std::string::npos);
}

TEST_F(UserDefaults, NormalExitWritesPendingChanges) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        defaults().setInteger(4242, "listenerPort");
        // std::exit runs the registered exit handlers; _exit would skip them and the change would
        // be lost.
        std::exit(0);  // no synchronize: the exit handler writes
    }
    const int status = waitFor(child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's setter changed its own copy of memory. The parent has to load the file anew to
    // see the 4242.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 4242);
}

TEST_F(UserDefaults, ACrashBeforeTheRenameKeepsTheOldFile) {
    defaults().setInteger(1, "listenerPort");
    ASSERT_TRUE(defaults().synchronize());
    const std::string before = fileText(defaults().filePath());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new file is complete and flushed; the process dies before it replaces the old.
        NSFileManager::setBeforeRenameHookForTesting([](const std::string&) {
            ::raise(SIGKILL);
            return true;
        });
        // The hook was installed after the fork and so exists in the child alone; the parent's
        // later writes do not run it.
        defaults().setInteger(2, "listenerPort");
        defaults().synchronize();
        ::_exit(0);
    }
    const int status = waitFor(child);
    // Death by this very signal proves that the write got as far as the hook. An exit code of 0
    // would mean the rename step was never reached.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(fileText(defaults().filePath()), before);
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 1);
}

TEST_F(UserDefaults, AFailedWriteKeepsTheChangesPending) {
    defaults().setInteger(1, "listenerPort");
    ASSERT_TRUE(defaults().synchronize());
    // A hook that returns false makes the write fail just before the rename, without ending the
    // process.
    NSFileManager::setBeforeRenameHookForTesting([](const std::string&) { return false; });
    defaults().setInteger(2, "listenerPort");
    EXPECT_FALSE(defaults().synchronize());
    // The hook is static and would fail the writes of later tests too, so it is cleared before any
    // expectation that needs a working save.
    NSFileManager::setBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 2);
    // No setter runs between the two calls: this one succeeds with the 2 that the failed one had
    // to leave pending.
    EXPECT_TRUE(defaults().synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 2);
}

// Why a save failed reaches the caller: the read that left the file alone, or the write itself.
TEST_F(UserDefaults, AFailedSynchronizeSaysWhy) {
    const std::string path = defaults().filePath();
    // A directory in the file's place exists but cannot be read as a file, so loading fails for a
    // reason other than bad content.
    ASSERT_TRUE(fileManager().createDirectoryAtPath(path, true));
    NSUserDefaults::resetStandardUserDefaults();
    defaults().setInteger(2, "listenerPort");
    NSError error;
    EXPECT_FALSE(defaults().synchronize(&error));
    EXPECT_EQ(error.userInfo().get(NSFilePathErrorKey).stringValue(), path);
    EXPECT_NE(error.description().find("directory"), std::string::npos) << error.description();
    // The obstacle was not treated as a corrupt file and moved away; the code below still finds it
    // at the same path to remove.
    EXPECT_EQ(defaults().takeSetAsidePath(), std::nullopt);

    ASSERT_TRUE(fileManager().removeItemAtPath(path));
    NSUserDefaults::resetStandardUserDefaults();
    defaults().setInteger(3, "listenerPort");
    NSFileManager::setBeforeRenameHookForTesting([](const std::string&) { return false; });
    // Cleared so that the path and text checked below come from the failed write and not from the
    // earlier failed read.
    error = NSError();
    EXPECT_FALSE(defaults().synchronize(&error));
    NSFileManager::setBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(error.userInfo().get(NSFilePathErrorKey).stringValue(), path);
    EXPECT_FALSE(error.localizedDescription().empty());
}

TEST_F(UserDefaults, ACorruptFileIsKeptAsideNotOverwritten) {
    const std::string path = defaults().filePath();
    // JSON broken off in the middle, as an incomplete write would leave it.
    ASSERT_TRUE(fileManager().writeString(path, "{\"listenerPort\": 80", false));
    NSUserDefaults::resetStandardUserDefaults();
    defaults().registerDefaults(Dictionary{{"listenerPort", 12345}});
    // The unreadable file contributes nothing, not even the 80 it seems to hold, so the registered
    // value answers.
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 12345);

    const auto names = fileManager().contentsOfDirectoryAtPath(home() + "/Library/Preferences").value();
    // One entry means the bad file was moved, not copied, and that loading did not put a new one
    // in its place.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("Stelvane.json.corrupt-", 0), 0u) << names[0];
    const std::string aside = home() + "/Library/Preferences/" + names[0];
    EXPECT_EQ(fileText(aside), "{\"listenerPort\": 80");
    // Said once, for the application to tell the person where the old file went.
    EXPECT_EQ(defaults().takeSetAsidePath(), aside);
    EXPECT_EQ(defaults().takeSetAsidePath(), std::nullopt);

    defaults().setInteger(8080, "listenerPort");
    ASSERT_TRUE(defaults().synchronize());
    // Saving creates a new settings file under the usual name and leaves the one put aside as it
    // was.
    EXPECT_EQ(fileText(aside), "{\"listenerPort\": 80");
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(defaults().integerForKey("listenerPort"), 8080);
}

// A number no double holds leaves out the setting it is in, not the file: every other setting
// reads, nothing is put aside, the left-out keys are said once and the next write drops them.
TEST_F(UserDefaults, ANumberOutOfRangeLeavesOutOnlyItsSetting) {
    const struct {
        const char* file;
        // In the order of the keys in the file, each named once even when its list holds two such
        // numbers.
        std::vector<std::string> dropped;
    } cases[] = {
        {R"({"rows": 4, "x": 1e400})", {"x"}},
        {R"({"x": -1e400, "rows": 4, "y": 2E+999})", {"x", "y"}},
        // Deep in a setting's list or dictionary: the whole setting goes, not a hole in it.
        {R"({"rows": 4, "list": [1, 1e400, 3], "deep": {"a": {"b": -9e9999}}})", {"list", "deep"}},
        {R"({"rows": 4, "list": [1e400, 1e401]})", {"list"}},
        // What a double or a 64-bit number holds is read as it is.
        {R"({"rows": 4, "big": 1e308, "minus": -5, "past": 9223372036854775808, "tiny": 1e-400})", {}},
    };
    const std::string path = defaults().filePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(fileManager().writeString(path, c.file, false));
        NSUserDefaults::resetStandardUserDefaults();
        defaults().registerDefaults(Dictionary{{"x", 7}});
        EXPECT_EQ(defaults().integerForKey("rows"), 4);
        EXPECT_EQ(defaults().integerForKey("x"), 7) << "the registered value shows through";
        EXPECT_EQ(defaults().takeSetAsidePath(), std::nullopt);
        EXPECT_EQ(defaults().takeDroppedKeys(), c.dropped);
        // Taking the list empties it, so a second call has nothing left to report.
        EXPECT_EQ(defaults().takeDroppedKeys(), std::vector<std::string>{});
        if (c.dropped.empty()) {
            EXPECT_EQ(defaults().doubleForKey("big"), 1e308);
            EXPECT_EQ(defaults().integerForKey("minus"), -5);
            // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, so it is
            // kept as unsigned.
            EXPECT_EQ(defaults().objectForKey("past"), Value(std::uint64_t(9223372036854775808u)));
            // Too small for a double is not out of range: 1e-400 becomes 0 and its setting stays.
            EXPECT_EQ(defaults().doubleForKey("tiny"), 0);
            EXPECT_EQ(fileText(path), c.file) << "nothing to write";
            continue;
        }
        // No setter was called; leaving out the keys is itself a difference from the file, and
        // that is enough to have it written again.
        ASSERT_TRUE(defaults().synchronize());
        for (const std::string& key : c.dropped)
            EXPECT_EQ(fileText(path).find("\"" + key + "\""), std::string::npos) << fileText(path);
        NSUserDefaults::resetStandardUserDefaults();
        EXPECT_EQ(defaults().integerForKey("rows"), 4);
        EXPECT_EQ(defaults().takeDroppedKeys(), std::vector<std::string>{}) << "said once";
    }
    // Out of range where no setting is: the file is no settings dictionary, and is put aside.
    ASSERT_TRUE(fileManager().writeString(path, "1e400", false));
    NSUserDefaults::resetStandardUserDefaults();
    // With a bare number at the top there is no key that could be dropped on its own.
    EXPECT_NE(defaults().takeSetAsidePath(), std::nullopt);
}

TEST_F(UserDefaults, FollowsTheHomeWhenItMoves) {
    defaults().setInteger(1, "value");  // pending, not synchronised
    // Asked for before the move, because filePath follows the current home afterwards.
    const std::string first = defaults().filePath();
    setHomeDirectory(scratch() + "/second");
    // The first access after the move works with the new home's settings, where nothing has been
    // stored yet.
    EXPECT_TRUE(defaults().objectForKey("value").isNil());
    EXPECT_EQ(defaults().filePath(), scratch() + "/second/Library/Preferences/Stelvane.json");
    // What was pending went to the first home's file.
    EXPECT_NE(fileText(first).find("\"value\": 1"), std::string::npos) << fileText(first);
}

TEST_F(UserDefaults, TenThreadsStayConsistent) {
    constexpr int kThreads = 10;
    constexpr int kRounds = 200;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable is captured by value, as it changes while the thread runs. The counter
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([t, &mismatches] {
            const std::string key = "thread" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                defaults().setInteger(i, key);
                // Each thread writes a key of its own, so whatever the others do, it must read
                // back the number it has just stored.
                if (defaults().integerForKey(key) != i) ++mismatches;
                if (defaults().stringForKey(key) != std::to_string(i)) ++mismatches;
                // Saves in rounds 0, 50, 100 and 150, so that writing the file overlaps with the
                // other threads' setters.
                if (i % 50 == 0 && !defaults().synchronize()) ++mismatches;
                (void)defaults().dictionaryRepresentation();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // The last save inside the threads came at round 150; this one brings the later rounds into
    // the file, so the reload finds 199 for every key.
    ASSERT_TRUE(defaults().synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(defaults().integerForKey("thread" + std::to_string(t)), kRounds - 1);
}

}  // namespace
