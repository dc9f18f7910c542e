#pragma once

// Runs a person's script against the window, one command a line:
//   tap text "Bridges"      tap the frontmost view showing that text
//   tap view 12/3           tap the view tagged 3 inside the one tagged 12 (shown views only)
//   tap view 2000 in text "MySql"
//                           the same inside the nearest ancestor of that text's view that
//                           holds one (a tile's own control)
//   tap at 100 200          tap a point of the window
//   type "localhost"        type into the first responder (\n is the return key)
//   return                  press the return key
//   swipe left [text "T"]   a quick flick (left|right|up|down) from a view, a point
//                           ("at X Y") or the middle of the window
//   drag X1 Y1 X2 Y2 [N]    a slow drag in N steps (10)
//   longpress X Y [X2 Y2]   hold, then drag to the second point
//   scroll X Y DX DY        the mouse wheel over a point
//   backspace [N]           delete N characters (1)
//   press alert "OK"        press a button of the alert (or action sheet) on screen,
//   press alert 1           by title or by index
//   back                    tap the back button of the navigation bar on screen
//   rotate portrait|landscape
//   wait idle               until the main loop is idle (queued work, due timers, layout,
//                           drawing and animations all done)
//   wait 0.5                let that many (scaled) seconds of the program pass
//   wait text "Done"        until the text is on screen
//   expect text "Bridges"   fail unless the text is on screen
//   expect alert "Error"    fail unless an alert with that title is up
//   expect opened "mailto:x" fail unless the program opened that address (recorded)
//   send "onHelp:"          send an action as a control bound to it would: to the first
//                           responder answering it up the chain of a shown view, frontmost
//                           first (what no control on screen sends, such as the settings'
//                           help)
//   snap bridges.png        draw the window into that file of the snap folder
//   quit                    stop here
// and the commands the application adds (addCommand), such as "open screen ID".
// Blank lines and lines starting with # are skipped. After a command that acts (tap, type,
// press, back, rotate, send, and the gestures) the runner waits for the interface to settle. The first failing line
// stops the run.

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGGeometry.h"

class UIWindow;

class ScriptRunner {
public:
    struct Options {
        // Where snaps go (made when missing); the working folder when empty.
        std::string snapDirectory;
        // Whether the runner turns the main run loop (waits, settling after an action);
        // without it, conditions are checked once.
        bool runsLoop = true;
        // Taps as clicks on a shown window (through its input handling); without it taps go
        // into the window directly.
        std::function<void(CGPoint point)> click;
        // What a snap writes: what a shown window's display shows; without it the window's
        // views are drawn for it.
        std::function<Bitmap()> picture;
        // How long "wait" commands wait at most: a ceiling that tells a hung interface, not a
        // pace (an instrumented build on a busy two-core machine takes tens of seconds to make
        // and mail a PDF).
        double waitTimeout = 120;
    };

    ScriptRunner(UIWindow& window, Options options);

    // Each returns false at the first failing line and fills error with "line N: ...".
    bool runFile(const std::string& path, std::string* error);
    bool run(const std::string& script, std::string* error);
    // One command; the error carries no line number.
    bool runCommand(const std::string& line, std::string* error);

    bool quitRequested() const { return quit_; }
    // The files written by snap, in order.
    const std::vector<std::string>& snaps() const { return snaps_; }

    // Whether the interface has settled: the main run loop is idle (RunLoop::isIdle).
    static bool isIdle();

    // A command of the application's own, run with the line's words (the verb first); it
    // acts, so the runner settles after it. It answers false with the error filled to stop the
    // run. Added at start-up, before any script runs; a verb of the runner's own is not
    // replaced.
    using Command = std::function<bool(const std::vector<std::string>& words, std::string* error)>;
    static void addCommand(const std::string& verb, Command command);

    // Splits a command line into words; a double-quoted word may hold spaces and the escapes
    // \" \\ \n \t. False on an unterminated quote.
    static bool tokenize(const std::string& line, std::vector<std::string>* words, std::string* error);

private:
    bool runAction(const std::string& line, std::string* error);
    bool waitIdle(std::string* error);

    UIWindow& window_;
    Options options_;
    bool quit_ = false;
    std::vector<std::string> snaps_;
};
