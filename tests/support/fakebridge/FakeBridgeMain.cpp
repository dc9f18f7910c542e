// stelvane-fake-bridge [--port P] [--fixtures DIR] [--tls] [--record FILE] [--seed-home DIR]
//                      [--site DIR]:
// the fake bridge on its own, so a person can point the application at it and log on.
//   --record FILE     appends one JSON line per request to FILE (see FakeBridge.h).
//   --seed-home DIR   saves this bridge in the application home DIR (127.0.0.1, its port,
//                     user "admin" with the digest of "secret", its TLS), unless a bridge of
//                     that address is saved there already; the application started with
//                     --home DIR then lists it.
//   --site DIR        also answers GET of each file in DIR and its folders by its path there
//                     ("/main/Products/Stelvane/QuickStart.aspx"): the maker's site, for a run
//                     with STELVANE_SITE set to this bridge's address.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>

#include "foundation/Bridge.h"
#include "foundation/NSString+MD5.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/StelvaneAppDelegate.h"
#include "tests/support/fakebridge/FakeBridge.h"

namespace {

// False when the store could not take it; the reason has been written.
bool seedHome(const std::string& home, const FakeBridge& bridge) {
    std::filesystem::create_directories(home);
    setenv("STELVANE_HOME", std::filesystem::absolute(home).c_str(), 1);
    auto delegate = std::make_shared<StelvaneAppDelegate>();
    QuorAppDelegate::setApplicationDelegate(delegate);
    bool saved = true;
    for (const BridgePtr& existing : Bridge::GetBridges())
        if (existing->server() == "127.0.0.1" && existing->port() == bridge.port()) saved = false;
    if (saved) {
        BridgePtr record = Bridge::Add();
        record->setServer("127.0.0.1");
        record->setPort(bridge.port());
        record->setSsl(bridge.isTLS());
        record->setUserid("admin");
        record->setPassword(MD5("secret"));
        if (!record->Save()) {
            std::cerr << "stelvane-fake-bridge: the bridge could not be saved in " << home << "\n";
            QuorAppDelegate::setApplicationDelegate(nullptr);
            return false;
        }
    }
    QuorAppDelegate::setApplicationDelegate(nullptr);
    std::cout << "Saved in " << home << ": 127.0.0.1:" << bridge.port() << (saved ? "" : " (there already)") << std::endl;
    return true;
}

// The site's files, each under its path in the folder; pages as HTML, anything else as bytes
// (pictures are told by their bytes).
void serveSite(const std::string& folder, FakeBridge& bridge) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string extension = entry.path().extension().string();
        const bool page = extension == ".html" || extension == ".aspx";
        bridge.serve("/" + fs::relative(entry.path(), folder).generic_string(), page ? "text/html; charset=utf-8" : "", std::move(body));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    FakeBridge::Options options;
    options.keepAlive = true;
    // An idle connection stays open until the application closes it, as a real bridge keeps it
    // for minutes. Closed after a few seconds, it could close just as the application sends its
    // next call there, which then fails as a lost connection (a call is not sent twice): on a
    // busy machine a road's pause between two calls often comes near those seconds.
    options.keepAliveSeconds = 24 * 60 * 60;
    std::string seededHome, site;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (argument == "--fixtures" && i + 1 < argc) {
            options.fixturesDirectory = argv[++i];
        } else if (argument == "--tls") {
            options.tls = true;
        } else if (argument == "--record" && i + 1 < argc) {
            options.recordFile = argv[++i];
        } else if (argument == "--seed-home" && i + 1 < argc) {
            seededHome = argv[++i];
        } else if (argument == "--site" && i + 1 < argc) {
            site = argv[++i];
        } else {
            std::cerr << "usage: stelvane-fake-bridge [--port P] [--fixtures DIR] [--tls] [--record FILE] [--seed-home DIR] [--site DIR]\n";
            return 2;
        }
    }
    try {
        FakeBridge bridge(options);
        if (!seededHome.empty() && !seedHome(seededHome, bridge)) return 1;
        if (!site.empty()) serveSite(site, bridge);
        std::cout << "Fake bridge listening on " << bridge.baseURL() << " (fixtures: " << options.fixturesDirectory << ")"
                  << std::endl;
        bridge.wait();
    } catch (const std::exception& error) {
        std::cerr << "stelvane-fake-bridge: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
