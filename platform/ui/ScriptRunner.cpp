/*
 * Drives a window from a text script: a line is a command that touches, types, waits, checks or
 * takes a picture, and the script stops at the first one that fails. A line goes from run to
 * runCommand, which adds the waiting, and on to runAction, which splits it into words and picks
 * the command by the first. Failure is a false result with a message in error, to which run adds
 * the line number. Commands look up their views when they run, so a line sees what the ones before
 * it left.
 */
#include "platform/ui/ScriptRunner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/ActionTable.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIFinder.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace {

// The fixed false result lets callers join it to a condition with ||; the message is dropped when
// error is null.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string onScreen(UIWindow& window) {
    std::string out;
    for (const auto& text : UIFinder(window).visibleTexts()) {
        if (!out.empty()) out += ", ";
        out += inQuotes(text);
        // Tested after adding, so the list can run past 300 bytes by the last text.
        if (out.size() > 300) {
            out += ", ...";
            break;
        }
    }
    return out.empty() ? "nothing" : out;
}

bool parseNumber(const std::string& word, double* value) {
    char* end = nullptr;
    *value = std::strtod(word.c_str(), &end);
    // The whole word must be a number: "12px" stops at the p and fails. An empty word needs its
    // own test, as strtod then stops at the terminator too.
    return end && *end == '\0' && !word.empty();
}

}  // namespace

ScriptRunner::ScriptRunner(UIWindow& window, Options options) : window_(window), options_(std::move(options)) {}

bool ScriptRunner::isIdle() { return RunLoop::main().isIdle(); }

// Splits at spaces, tabs and carriage returns, so lines ending in CRLF work as well. A quote has
// meaning at the start of a word, and the closing one ends the word: type "a b" gives type and a
// b, while a"b c" gives a"b and c". Empty quotes give an empty word.
bool ScriptRunner::tokenize(const std::string& line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    // An escape other than n, r or t stands for the character itself, which is how
                    // a quote or a backslash gets into a quoted word.
                    word += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                } else {
                    word += c;
                }
            }
            if (!closed) return fail(error, "unterminated quote");
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words->push_back(word);
    }
    return true;
}

bool ScriptRunner::runFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot read script " + path);
    std::stringstream text;
    text << in.rdbuf();
    return run(text.str(), error);
}

bool ScriptRunner::run(const std::string& script, std::string* error) {
    std::stringstream in(script);
    std::string line;
    int number = 0;
    // The flag is tested before the next line is read, so what follows a quit is not parsed.
    while (!quit_ && std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches the script's own lines.
        ++number;
        std::string why;
        if (!runCommand(line, &why)) return fail(error, "line " + std::to_string(number) + ": " + why);
    }
    return true;
}

bool ScriptRunner::waitIdle(std::string* error) {
    // When the runner does not turn the loop itself, it can just ask whether things have settled,
    // and fails at once if they have not.
    if (!options_.runsLoop) return isIdle() || fail(error, "the interface did not settle");
    std::string why;
    if (!RunLoop::main().runUntilIdle(options_.waitTimeout, &why))
        return fail(error, "the interface did not settle in time (" + why + ")");
    return true;
}

namespace {

// The application's commands by verb; filled at start-up on the main thread.
std::map<std::string, ScriptRunner::Command>& addedCommands() {
    // Local to the function so that it exists whenever the first command is added, even from
    // another file's static initialiser.
    static std::map<std::string, ScriptRunner::Command> commands;
    return commands;
}

}  // namespace

void ScriptRunner::addCommand(const std::string& verb, Command command) { addedCommands()[verb] = std::move(command); }

bool ScriptRunner::runCommand(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    // These words serve to look at the verb after the action; runAction splits the line again for
    // itself.
    if (!tokenize(line, &words, error)) return false;
    // "nowait ACTION": the action, with nothing it starts waited for, now or by a later
    // `wait idle` (a run that ends while a reply is still being read).
    static const std::string kNoWait = "nowait ";
    // The word has to open the line and be followed by a space; with blanks before it, the line
    // goes to runAction as an ordinary command.
    if (line.starts_with(kNoWait)) {
        // Has to stay in scope while the action runs, so that what it starts falls under it.
        // Returning from here also skips the wait for idle below.
        PendingWork::Scope notWaitedFor(false);
        return runAction(line.substr(kNoWait.size()), error);
    }
    if (!runAction(line, error)) return false;
    // What a touch or a key started (a slide, a fade, queued work) is over before the next
    // line, as a person would wait to see it.
    static const char* const acting[] = {"tap", "type", "backspace", "press", "back", "rotate", "swipe",
                                         "drag", "longpress", "return", "scroll", "send"};
    // A blank line has no first word to look at. The built-in wait, expect, snap and quit are not
    // on the list, so they take the interface as it stands.
    if (!words.empty() && options_.runsLoop) {
        for (const char* verb : acting)
            if (words[0] == verb) return waitIdle(error);
        if (addedCommands().contains(words[0])) return waitIdle(error);
    }
    return true;
}

bool ScriptRunner::runAction(const std::string& line, std::string* error) {
    std::vector<std::string> w;
    if (!tokenize(line, &w, error)) return false;
    // Blank lines and those whose first word begins with # succeed without doing anything.
    if (w.empty() || w[0].starts_with("#")) return true;
    const std::string& verb = w[0];
    TouchInjector touch(window_);
    if (options_.click) touch.setTapHandler(options_.click);
    UIFinder finder(window_);
    auto needs = [&](std::size_t count, const char* usage) {
        return w.size() == count || fail(error, std::string("usage: ") + usage);
    };

    if (verb == "tap") {
        if (w.size() >= 2 && w[1] == "at") {
            double x, y;
            if (!needs(4, "tap at X Y") || !parseNumber(w[2], &x) || !parseNumber(w[3], &y))
                return fail(error, "usage: tap at X Y");
            return touch.tapAt({x, y}) || fail(error, "nothing takes touches at that point");
        }
        if (w.size() == 3 && w[1] == "text") {
            UIView* view = finder.viewWithText(w[2]);
            if (!view) return fail(error, "no view shows " + inQuotes(w[2]) + "; on screen: " + onScreen(window_));
            std::string why;
            return touch.tapView(view, &why) || fail(error, "cannot tap " + inQuotes(w[2]) + ": " + why);
        }
        // Three words for the plain form, six with in text "TEXT", where w[5] is the text the view
        // is to be near.
        if ((w.size() == 3 || (w.size() == 6 && w[3] == "in" && w[4] == "text")) && w[1] == "view") {
            auto tags = UIFinder::parseTagPath(w[2]);
            if (tags.empty()) return fail(error, "bad tag path " + inQuotes(w[2]));
            // The text is looked for first, so that its absence is reported as such and not as a
            // missing tag path.
            if (w.size() == 6 && !finder.viewWithText(w[5]))
                return fail(error, "no view shows " + inQuotes(w[5]) + "; on screen: " + onScreen(window_));
            UIView* view = w.size() == 6 ? finder.viewWithTagPathNearText(tags, w[5]) : finder.viewWithTagPath(tags);
            if (!view) return fail(error, "no view with tag path " + w[2] + (w.size() == 6 ? " near " + inQuotes(w[5]) : ""));
            std::string why;
            return touch.tapView(view, &why) || fail(error, "cannot tap view " + w[2] + ": " + why);
        }
        return fail(error, "usage: tap text \"TEXT\" | tap view TAG[/TAG...] [in text \"TEXT\"] | tap at X Y");
    }
    // Where a gesture starts: "text \"T\"", "view 12/3", "at X Y", or the window's middle.
    auto placeAt = [&](std::size_t from, CGPoint* point, std::size_t* used) -> bool {
        // The middle of the window stands until a place is read. The caller learns through used
        // how many words the place took, 0, 2 or 3, and can refuse any left over.
        CGRect b = window_.bounds();
        *point = {CGRectGetMidX(b), CGRectGetMidY(b)};
        *used = 0;
        if (w.size() <= from) return true;
        if (w[from] == "at" && w.size() >= from + 3) {
            *used = 3;
            return (parseNumber(w[from + 1], &point->x) && parseNumber(w[from + 2], &point->y)) ||
                   fail(error, "bad point " + w[from + 1] + " " + w[from + 2]);
        }
        UIView* view = nullptr;
        if (w[from] == "text" && w.size() >= from + 2) {
            view = finder.viewWithText(w[from + 1]);
            if (!view) return fail(error, "no view shows " + inQuotes(w[from + 1]) + "; on screen: " + onScreen(window_));
        } else if (w[from] == "view" && w.size() >= from + 2) {
            auto tags = UIFinder::parseTagPath(w[from + 1]);
            view = tags.empty() ? nullptr : finder.viewWithTagPath(tags);
            if (!view) return fail(error, "no view with tag path " + w[from + 1]);
        } else {
            return fail(error, "expected text \"TEXT\", view TAGS or at X Y");
        }
        *used = 2;
        // A gesture starts on what shows of the view, never where it lies scrolled away.
        CGRect r;
        std::string why;
        if (!touch.visibleRect(view, &r, &why)) return fail(error, "cannot start there: " + why);
        *point = {CGRectGetMidX(r), CGRectGetMidY(r)};
        return true;
    };
    if (verb == "swipe") {
        if (w.size() < 2) return fail(error, "usage: swipe left|right|up|down [text \"TEXT\" | view TAGS | at X Y]");
        CGPoint from;
        std::size_t used = 0;
        if (!placeAt(2, &from, &used)) return false;
        // The line swipe up at 10 20 has 5 words: 2, and the 3 used by the place. One more word
        // fails here.
        if (w.size() != 2 + used) return fail(error, "usage: swipe left|right|up|down [text \"TEXT\" | view TAGS | at X Y]");
        CGPoint to = from;
        // The direction is the finger's: from 200, 300 a swipe up ends at 200, 150, as y grows
        // downwards.
        if (w[1] == "left") to.x -= 150;
        else if (w[1] == "right") to.x += 150;
        else if (w[1] == "up") to.y -= 150;
        else if (w[1] == "down") to.y += 150;
        else return fail(error, "usage: swipe left|right|up|down [text \"TEXT\" | view TAGS | at X Y]");
        return touch.swipe(from, to) || fail(error, "nothing takes touches there");
    }
    if (verb == "drag" || verb == "longpress") {
        // drag X1 Y1 X2 Y2 [STEPS]; longpress X Y [X2 Y2]
        std::vector<double> n;
        for (std::size_t i = 1; i < w.size(); ++i) {
            double v;
            if (!parseNumber(w[i], &v)) return fail(error, "not a number: " + w[i]);
            n.push_back(v);
        }
        if (verb == "drag") {
            if (n.size() != 4 && n.size() != 5) return fail(error, "usage: drag X1 Y1 X2 Y2 [STEPS]");
            // Steps default to 10, and a fraction is cut: 7.9 gives 7.
            return touch.drag({n[0], n[1]}, {n[2], n[3]}, n.size() == 5 ? int(n[4]) : 10) ||
                   fail(error, "nothing takes touches there");
        }
        if (n.size() != 2 && n.size() != 4) return fail(error, "usage: longpress X Y [X2 Y2]");
        // With two numbers the end is the start, so the press does not move.
        CGPoint to = n.size() == 4 ? CGPoint{n[2], n[3]} : CGPoint{n[0], n[1]};
        return touch.longPressAndDrag({n[0], n[1]}, to) || fail(error, "nothing takes touches there");
    }
    if (verb == "return") {
        if (!needs(1, "return")) return false;
        return touch.pressReturn() || fail(error, "nothing takes typed text (tap a text field first)");
    }
    if (verb == "scroll") {
        double x, y, dx, dy;
        if (w.size() != 5 || !parseNumber(w[1], &x) || !parseNumber(w[2], &y) || !parseNumber(w[3], &dx) ||
            !parseNumber(w[4], &dy))
            return fail(error, "usage: scroll X Y DX DY");
        return touch.scroll({x, y}, dx, dy) || fail(error, "nothing scrolls there");
    }
    if (verb == "type") {
        if (!needs(2, "type \"TEXT\"")) return false;
        return touch.typeText(w[1]) || fail(error, "nothing takes typed text (tap a text field first)");
    }
    if (verb == "backspace") {
        double count = 1;
        if (w.size() > 2 || (w.size() == 2 && (!parseNumber(w[1], &count) || count < 1)))
            return fail(error, "usage: backspace [N]");
        // The count was read as a double and is cut here, so 2.7 deletes twice; one below 1 was
        // refused above. When a later deletion fails, the earlier ones stay done.
        for (int i = 0; i < int(count); ++i)
            if (!touch.backspace()) return fail(error, "nothing takes typed text");
        return true;
    }
    if (verb == "press") {
        if (w.size() != 3 || w[1] != "alert") return fail(error, "usage: press alert \"TITLE\" | press alert INDEX");
        double index = -1;
        // Quotes are gone by now, so a title that reads as a number, such as "2", is taken as an
        // index.
        bool byIndex = parseNumber(w[2], &index);
        auto alerts = UIFinder::pendingAlerts();
        // A pending alert comes before any action sheet: sheets are looked at when no alert is
        // pending.
        if (!alerts.empty()) {
            const auto& alert = alerts.front();
            std::int64_t at = -1;
            // Runs to the end, so of two buttons with the same title the later is pressed. The
            // place stays -1 when nothing matches, as with an index out of range.
            for (std::int64_t i = 0; i < alert->numberOfButtons(); ++i)
                if (byIndex ? i == std::int64_t(index) : alert->buttonTitleAtIndex(i) == w[2]) at = i;
            if (at < 0) return fail(error, "the alert " + inQuotes(alert->title()) + " has no button " + inQuotes(w[2]));
            UIButton* button = alert->buttonAtIndex(at);
            std::string why;
            // An alert can be pending without being on screen, and there is then nothing to tap.
            if (!alert->isVisible() || !button) return fail(error, "the alert is not on screen");
            return touch.tapView(button, &why) || fail(error, "cannot press " + inQuotes(w[2]) + ": " + why);
        }
        auto sheets = UIFinder::visibleActionSheets();
        if (!sheets.empty()) {
            const auto& sheet = sheets.back();
            for (std::int64_t i = 0; i < sheet->numberOfButtons(); ++i) {
                if (byIndex ? i != std::int64_t(index) : sheet->buttonTitleAtIndex(i) != w[2]) continue;
                UIButton* button = sheet->buttonAtIndex(i);
                // A button that is in no window cannot be tapped, so the sheet is then dismissed
                // by index instead.
                if (button && button->window()) {
                    std::string why;
                    return touch.tapView(button, &why) || fail(error, "cannot press " + inQuotes(w[2]) + ": " + why);
                }
                sheet->dismissWithClickedButtonIndex(i, true);  // the pad's cancel: a tap outside
                return true;
            }
            return fail(error, "the action sheet has no button " + inQuotes(w[2]));
        }
        return fail(error, "no alert is up");
    }
    if (verb == "back") {
        if (!needs(1, "back")) return false;
        UIButton* button = UIFinder::visibleBackButton(window_);
        if (!button) return fail(error, "no back button on screen");
        std::string why;
        return touch.tapView(button, &why) || fail(error, "cannot tap the back button: " + why);
    }
    if (verb == "rotate") {
        if (!needs(2, "rotate portrait|landscape")) return false;
        // The word landscape stands for LandscapeRight; there is no word for the other side.
        if (w[1] == "portrait") UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        else if (w[1] == "landscape") UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
        else return fail(error, "usage: rotate portrait|landscape");
        return true;
    }
    if (verb == "send") {
        if (!needs(2, "send \"ACTION:\"")) return false;
        // As a control bound to the action sends it: up the responder chain of the frontmost
        // shown view whose chain answers it.
        const std::vector<UIView*> shown = finder.shownViews();
        // Walks from the last view in the list back to the first. Views can share ancestors, so
        // the same responder may be asked more than once.
        for (auto view = shown.rbegin(); view != shown.rend(); ++view) {
            for (UIResponder* responder = *view; responder; responder = responder->nextResponder()) {
                if (!respondsToSelector(*responder, w[1])) continue;
                // Returns right after the action, which may have removed views that the list still
                // points to.
                performSelector(*responder, w[1]);
                return true;
            }
        }
        return fail(error, "nothing on screen answers " + inQuotes(w[1]));
    }
    if (verb == "wait") {
        if (w.size() == 2 && w[1] == "idle") return waitIdle(error);
        double seconds;
        if (w.size() == 2 && parseNumber(w[1], &seconds) && seconds >= 0) {
            // When the runner does not turn the loop, no time passes and the command succeeds.
            if (options_.runsLoop) RunLoop::main().runFor(seconds);
            return true;
        }
        if (w.size() == 3 && w[1] == "text") {
            auto shown = [&] { return UIFinder(window_).viewWithText(w[2]) != nullptr; };
            // A text already shown succeeds without turning the loop. Otherwise the test is
            // repeated while the loop runs, up to waitTimeout; when the runner does not turn the
            // loop it fails at once.
            bool ok = shown() || (options_.runsLoop && RunLoop::main().runUntil(shown, options_.waitTimeout));
            return ok || fail(error, inQuotes(w[2]) + " did not appear; on screen: " + onScreen(window_));
        }
        return fail(error, "usage: wait idle | wait SECONDS | wait text \"TEXT\"");
    }
    // These checks look once and do not wait; a script puts a wait before one when the state is
    // still to come.
    if (verb == "expect") {
        if (w.size() == 3 && w[1] == "text")
            return finder.viewWithText(w[2]) || fail(error, inQuotes(w[2]) + " is not on screen; on screen: " + onScreen(window_));
        if (w.size() == 3 && w[1] == "alert") {
            auto alerts = UIFinder::pendingAlerts();
            if (alerts.empty()) return fail(error, "no alert is up");
            // Just the first pending alert is compared, and the title has to match in full.
            return alerts.front()->title() == w[2] || fail(error, "the alert is " + inQuotes(alerts.front()->title()));
        }
        if (w.size() == 3 && w[1] == "opened") {
            const std::vector<std::string>& opened = UIApplication::sharedApplication().openedURLs();
            // The whole list is searched, so the address need not be the last one opened.
            if (std::find(opened.begin(), opened.end(), w[2]) != opened.end()) return true;
            std::string list;
            for (const std::string& address : opened) list += (list.empty() ? "" : ", ") + inQuotes(address);
            return fail(error, inQuotes(w[2]) + " was not opened; opened: " + (list.empty() ? "nothing" : list));
        }
        if (w.size() == 3 && w[1] == "typing" && w[2] == "shown") {
            std::string why;
            return UIFinder::isTypingShown(window_, &why) || fail(error, "the line being typed does not show whole: " + why);
        }
        if (w.size() == 3 && w[1] == "typing" && w[2] == "whole") {
            // The first responder may be null or not a view; the cast gives null for both, and a
            // view that takes no text is refused too.
            auto* typed = dynamic_cast<UIView*>(window_.firstResponder());
            if (!typed || !typed->acceptsText()) return fail(error, "nothing is being typed");
            std::string why;
            return UIFinder::isWhole(window_, *typed, &why) || fail(error, "the view being typed in does not show whole: " + why);
        }
        if (w.size() == 4 && w[1] == "whole" && w[2] == "text") {
            UIView* shown = finder.viewWithText(w[3]);
            if (!shown) return fail(error, inQuotes(w[3]) + " is not on screen; on screen: " + onScreen(window_));
            std::string why;
            return UIFinder::isWhole(window_, *shown, &why) || fail(error, inQuotes(w[3]) + " does not show whole: " + why);
        }
        return fail(error, "usage: expect text \"TEXT\" | expect whole text \"TEXT\" | expect alert \"TITLE\" | expect opened "
                           "\"ADDRESS\" | expect typing shown | expect typing whole");
    }
    if (verb == "snap") {
        if (!needs(2, "snap FILE.png")) return false;
        std::filesystem::path file = w[1];
        // With the directory shots, the name a/b.png becomes shots/a/b.png; an absolute path is
        // used as given.
        if (!options_.snapDirectory.empty() && file.is_relative()) file = std::filesystem::path(options_.snapDirectory) / file;
        std::error_code ignored;
        // The error is left aside because writing the file then fails and reports the path.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
        std::string why;
        Bitmap picture = options_.picture ? options_.picture() : window_.renderBitmap();
        if (!picture.writePNG(file.string(), &why)) return fail(error, "cannot write " + file.string() + ": " + why);
        // Recorded after the write, so a picture that failed is not listed.
        snaps_.push_back(file.string());
        return true;
    }
    if (verb == "quit") {
        // Ends the script as a success: run sees the flag before it reads on.
        quit_ = true;
        return true;
    }
    // Added verbs come last, so one that shares a built-in verb's name is never reached. The
    // command gets the whole word list, its verb at 0.
    if (auto added = addedCommands().find(verb); added != addedCommands().end()) return added->second(w, error);
    return fail(error, "unknown command " + inQuotes(verb));
}
