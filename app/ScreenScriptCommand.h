#pragma once

// The script command "open screen ID": pushes the grid of that screen, asked for from the
// screen on top as its child would be (that screen, its node, its data controller and the row
// selected there). Roads walk with it the screens no tap reaches yet, such as a module's
// lists before its saved-server list and log-on are there.

class ScreenScriptCommand {
public:
    ScreenScriptCommand() = delete;
    static void registerAtStartUp();
};
