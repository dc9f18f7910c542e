#pragma once

// A listening TCP socket on 127.0.0.1 at a port the system picks, for the tests' own small
// servers; -1 when the system gives none.

#include <cstdint>

struct LoopbackListener {
    int descriptor = -1;
    std::uint16_t port = 0;
};

LoopbackListener listenOnLoopback(int backlog);
