#include "platform/ui/UIApplicationMain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/ui/LaunchScreen.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/WindowShell.h"

std::string applicationHomeDirectory() {
    if (const char* env = std::getenv("STELVANE_HOME"); env && *env) return env;
    const char* user = std::getenv("HOME");
    return std::string(user && *user ? user : ".") + "/.local/share/stelvane";
}

std::string UIApplicationOptions::usage() {
    return "usage: stelvane [--device ipad|iphone|iphone-notch] [--home DIR] [--window|--headless] [--script FILE] "
           "[--snap DIR]";
}

bool UIApplicationOptions::parse(const std::vector<std::string>& args, UIApplicationOptions* options, std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail(a + " needs a value");
            *out = args[++i];
            return true;
        };
        if (a == "--device") {
            if (!value(&options->device)) return false;
            if (!DeviceProfile::named(options->device)) return fail("unknown device \"" + options->device + "\"");
        } else if (a == "--home") {
            if (!value(&options->home)) return false;
        } else if (a == "--script") {
            if (!value(&options->script)) return false;
        } else if (a == "--snap") {
            if (!value(&options->snapDirectory)) return false;
        } else if (a == "--window") {
            options->window = true;
        } else if (a == "--headless") {
            options->headless = true;
        } else {
            return fail("unknown argument \"" + a + "\"");
        }
    }
    if (options->window && options->headless) return fail("--window and --headless exclude each other");
    return true;
}

int UIApplicationMain(int argc, char** argv, std::shared_ptr<UIApplicationDelegate> delegate) {
    std::vector<std::string> args(argv + 1, argv + argc);
    UIApplicationOptions options;
    std::string error;
    if (!UIApplicationOptions::parse(args, &options, &error)) {
        // The command line's own answer, with its usage text: output, not a log line.
        std::fprintf(stderr, "stelvane: %s\n%s\n", error.c_str(), UIApplicationOptions::usage().c_str());
        return 2;
    }
    return UIApplicationMain(options, std::move(delegate));
}

int UIApplicationMain(const UIApplicationOptions& options, std::shared_ptr<UIApplicationDelegate> delegate) {
    UIDevice::currentDevice().setProfile(*DeviceProfile::named(options.device));
    if (!options.home.empty()) setenv("STELVANE_HOME", std::filesystem::absolute(options.home).c_str(), 1);
    std::string home = applicationHomeDirectory();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(home) / "tmp", ignored);

    UIApplication& app = UIApplication::sharedApplication();
    app.setDelegate(delegate);

    // As on the device, the launch screen is up while the delegate launches.
    std::unique_ptr<WindowShell> shell;
    UIWindowPtr launchWindow;
    bool wantWindow = options.window || (!options.headless && WindowShell::displayAvailable());
    if (wantWindow) {
        launchWindow = LaunchScreen::makeWindow();
        shell = std::make_unique<WindowShell>(*launchWindow);
        std::string why;
        if (!shell->open("Stelvane", &why)) {
            shell.reset();
            if (options.window) {
                logLine("stelvane: cannot open a window: " + why);
                return 1;
            }
            logLine("stelvane: no window (" + why + "); running headless");
        }
    }
    // A person at a window types on the computer's keyboard; a script taps the on-screen keys
    // as a person on the device would.
    UIKeyboard::setHardwareKeyboard(shell && options.script.empty());
    // The addresses a person opens go to the desktop's browser or mail program; a script's are
    // only recorded.
    if (shell && options.script.empty()) app.setDesktopOpener("xdg-open");

    if (!delegate || !delegate->didFinishLaunchingWithOptions(app)) {
        logLine("stelvane: the application did not launch");
        return 1;
    }
    UIWindowPtr window = delegate->window();
    if (!window) {
        logLine("stelvane: the application has no window");
        return 1;
    }
    if (!window->isVisible()) window->makeKeyAndVisible();
    if (shell) shell->setWindow(*window);
    launchWindow.reset();
    app.triggerDidBecomeActive();
    WindowShell* shown = shell.get();
    RunLoop& loop = RunLoop::main();
    // The main loop starts: what the launch queued for it (an alert about the last run, say)
    // runs before anything is drawn or scripted.
    loop.runMode(NSDefaultRunLoopMode, 0);

    if (!options.script.empty()) {
        ScriptRunner::Options scriptOptions;
        scriptOptions.snapDirectory = options.snapDirectory;
        // A test run on a busy machine gives every limit it sets longer by one factor
        // (scripts/test raises it): a script's waits too, or a road would fail for the load.
        if (const char* text = std::getenv("STELVANE_TEST_TIMEOUT_SCALE"))
            scriptOptions.waitTimeout *= std::max(1.0, std::atof(text));
        if (shown) {
            scriptOptions.click = [shown](CGPoint point) { shown->click(point); };
            scriptOptions.picture = [shown] { return shown->capture(); };
        }
        ScriptRunner runner(*window, scriptOptions);
        std::string why;
        if (!runner.runFile(options.script, &why)) {
            logLine("stelvane: " + options.script + ": " + why);
            return 1;
        }
        for (const auto& snap : runner.snaps()) std::printf("Snapped %s\n", snap.c_str());
        if (!shown || runner.quitRequested()) {
            app.triggerWillTerminate();
            return 0;
        }
    }

    if (!shown) {
        loop.runUntilIdle(5);
        std::string path = (std::filesystem::path(home) / "tmp" / "first-screen.png").string();
        std::string why;
        if (!window->renderPNG(path, &why)) {
            logLine("stelvane: cannot write " + path + ": " + why);
            return 1;
        }
        std::printf("No display: the first screen is drawn in %s\n", path.c_str());
        app.triggerWillTerminate();
        return 0;
    }

    // The window reads its input and draws inside the loop's runs; a run returns when the
    // person did something, so a closed window is seen at once.
    while (shown->isOpen()) loop.runMode(NSDefaultRunLoopMode, 60);
    app.triggerWillTerminate();
    return 0;
}
