#pragma once

// The settings form: the look (background, image and bar themes, tiles and rows a page, font
// fitting), SSL validation, the incoming port, the device language and debug logging. Its row
// is the application's current Preferences, whose properties read and write the user
// defaults. Saving stores every setting, follows or leaves the device language, says
// "Preferences updated." and restyles every screen on the stack. "Defaults" puts every setting
// but the first-launch flag back; while debugging is on, "EMail Debug Info" mails the debug
// log, which goes once the mail is sent.

#include <string>

#include "forms/QuickDetailViewController.h"
#include "foundation/Preferences.h"

class UIViewController;

class PreferencesDetailViewController : public QuickDetailViewController {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "PreferencesDetailViewController"; }

    // Where the debug log is mailed.
    static std::string supportAddress();
    // The choices of the look, as the form lists them.
    static Array backgroundItems();
    static Array imageThemeItems();
    // "White", then the image themes.
    static Array barThemeItems();

    using QuickDetailViewController::createForm;
    // The "EMail Debug Info" section only while debugging is on.
    FormRootElementPtr createForm() override;
    // Refused with "Please enter valid data." (nothing stored) without tiles and rows of 0 or
    // more and an incoming port from 1 to 65535.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;
    // Every setting back to its default but firstlaunch, shown at once; the form stays.
    void onDefaults(const Value& sender);
    // The debug log as the attachment "debug.log" of a mail "Debug Info".
    void onEmail(const Value& sender);
    // The user guide in the system browser; no element of the form sends it.
    void onHelp(const Value& sender);
    // A sent mail takes the log with it; the composer closes either way.
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult result,
                                                  const std::optional<NSError>& error) override;
    // What a save that could not write the settings file says: the file, and the system's
    // reason in its own words.
    static std::string saveFailureMessage(const std::string& path, const NSError& error);
    // 600 wide; 800 tall in portrait (850 while debugging), 600 in landscape.
    CGSize popupContentSize() const override;

    // What a restyle adds for each screen on the stack: grids take their background again
    // and rebuild their grid with a new row view of the same class, screens with a toolbar or
    // a top toolbar build them again. Installed as the theme's restyle hook.
    static void restyleScreen(UIViewController& controller);

private:
    PreferencesPtr preferences() const;
};
