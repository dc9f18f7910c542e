#pragma once

// The script command "open": "open screen ID" pushes the grid of that screen, asked for from
// the screen on top as its child would be (that screen, its node, its data controller and the
// row selected there); "open form JSON" pushes the form a description (one word of JSON, as
// the form builder reads it) makes. Roads walk with them the screens and the form kinds no
// tap reaches yet, such as a module's lists before its saved-server list and log-on are
// there, or the library's segmented choice that no form of the application holds.

class ScreenScriptCommand {
public:
    ScreenScriptCommand() = delete;
    static void registerAtStartUp();
};
