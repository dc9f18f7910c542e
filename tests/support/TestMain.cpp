// The one main() of every test program.

#include <csignal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A peer closing a socket must surface as an error, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
