// The leak checker of the sanitizer tree reads every thread's storage at the end of a program,
// that of modules loaded after start too (image and text libraries load theirs on first use).
// Threads holding such storage must leave the check standing; in the plain tree it runs none.

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(LeakCheckAtExitDeathTest, ThreadsHoldingStorageOfAModuleLoadedLateLeaveTheCheckStanding) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Built beside this program.
            const auto module = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                "libtest_thread_local_module.so";
            void* handle = dlopen(module.c_str(), RTLD_NOW);
            if (!handle) {
                std::fprintf(stderr, "%s\n", dlerror());
                std::exit(2);
            }
            auto touch = reinterpret_cast<char* (*)()>(dlsym(handle, "touchThreadLocal"));
            // Enough threads that their blocks fall at every place in a page, each still
            // running (and holding its block) when the check comes.
            constexpr int threads = 64;
            static std::mutex* mutex = new std::mutex();  // for the waits below, which never end
            static std::condition_variable* never = new std::condition_variable();
            static std::atomic<int> touched{0};
            for (int i = 0; i < threads; ++i) {
                std::thread([touch] {
                    touch();
                    ++touched;
                    std::unique_lock lock(*mutex);
                    never->wait(lock, [] { return false; });
                }).detach();
            }
            while (touched < threads) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
