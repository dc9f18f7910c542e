#pragma once

// The process's entry into the interface, as the platform's main does:
//   stelvane [--device ipad|iphone|iphone-notch] [--home DIR] [--window|--headless]
//            [--script FILE] [--snap DIR]
// It picks the device, sets the home folder ($STELVANE_HOME), launches the delegate (whose
// window() holds the interface) and then:
// - with a display (DISPLAY set) or --window: shows the window until it is closed; a script
//   runs in it first, its taps as clicks on the window and its snaps what the window shows.
//   The window reads its input and draws inside the main run loop's runs, nested ones too;
//   without a script the computer's keyboard is the keyboard (no on-screen keys come up) and
//   web and mail addresses the program opens go to the desktop's opener (xdg-open);
// - headless (--headless, or no display): runs the script and exits with its outcome, or,
//   without a script, draws the first screen into <home>/tmp/first-screen.png and says where.
// Answers the process's exit code: 0 success, 1 a failed script or window, 2 bad arguments.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIApplication.h"

struct UIApplicationOptions {
    std::string device = "ipad";
    std::string home;
    bool window = false;
    bool headless = false;
    std::string script;
    std::string snapDirectory;

    // False with a message for unknown or incomplete arguments.
    static bool parse(const std::vector<std::string>& arguments, UIApplicationOptions* options, std::string* error);
    static std::string usage();
};

int UIApplicationMain(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate);
int UIApplicationMain(const UIApplicationOptions& options, std::shared_ptr<UIApplicationDelegate> delegate);

// The home folder: $STELVANE_HOME, else ~/.local/share/stelvane.
std::string applicationHomeDirectory();
