#pragma once

// The process entry: the application delegate wired to the interface and the network, the
// settings read from the environment, and the platform's main loop.
//   --version               prints the name and version, then ends
//   $STELVANE_SITE          where the maker's web service is (e.g. http://127.0.0.1:8080)
//   $STELVANE_TIME_SCALE    multiplies every delay (0: none), as tests and benchmarks use it
// Every other argument goes to UIApplicationMain. At exit it prints "missing image: NAME" on
// the error stream for each image name the bundle did not have.

#include <memory>

#include "foundation/StelvaneAppDelegate.h"

class ApplicationEntry {
public:
    ApplicationEntry() = delete;

    // A new delegate that loads the main interface, reports its visible screen, fetches JSON
    // over HTTP and answers screen lookups with the screen registry; installed as the
    // application delegate. The previewer's iCloud documents come from the cloud document store.
    static std::shared_ptr<StelvaneAppDelegate> makeDelegate();
    static void applyEnvironment();
    static int main(int argc, char** argv);
};
