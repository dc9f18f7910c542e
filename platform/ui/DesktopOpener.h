#pragma once

// Hands an address to the desktop's opener (xdg-open), which picks the browser or the mail
// program: the program is started directly, with the address as its one argument (no shell
// reads it), and is not waited for. When it ends the main queue collects its exit, through a
// descriptor of the process that the dispatch reactor watches, so no finished child stays
// behind as a zombie. Main thread only.

#include <string>

class DesktopOpener {
public:
    DesktopOpener() = delete;

    // Starts `program` (looked up on PATH) on the address; false, with the reason, when it
    // cannot be started. An opener that starts but then fails is logged when it ends.
    static bool open(const std::string& program, const std::string& address, std::string* error);
};
