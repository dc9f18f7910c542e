// stelvane-fake-bridge --port P [--fixtures DIR] [--tls]: the fake bridge on its own, so a
// person can point the application at it and log on.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tests/support/fakebridge/FakeBridge.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    FakeBridge::Options options;
    options.keepAlive = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (argument == "--fixtures" && i + 1 < argc) {
            options.fixturesDirectory = argv[++i];
        } else if (argument == "--tls") {
            options.tls = true;
        } else {
            std::cerr << "usage: stelvane-fake-bridge [--port P] [--fixtures DIR] [--tls]\n";
            return 2;
        }
    }
    try {
        FakeBridge bridge(options);
        std::cout << "Fake bridge listening on " << bridge.baseURL() << " (fixtures: " << options.fixturesDirectory << ")"
                  << std::endl;
        bridge.wait();
    } catch (const std::exception& error) {
        std::cerr << "stelvane-fake-bridge: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
