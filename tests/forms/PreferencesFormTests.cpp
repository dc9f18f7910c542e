// The settings form: what a save checks and stores, the device language, the defaults, its
// sizes and the debug log's mail.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "forms/FormBooleanElement.h"
#include "forms/FormRadioElement.h"
#include "forms/PreferencesDetailViewController.h"
#include "foundation/DebugHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Preferences.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISearchBar.h"
#include "toolkit/ImageButton.h"
#include "tests/forms/DetailFormTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Works on the delegate's current Preferences, the object the app itself reads. A test can
// therefore follow a save in two places: in preferences() and, through stored(), in the user
// defaults behind it.
class PreferencesForm : public DetailFormTest {
protected:
    void SetUp() override {
        DetailFormTest::SetUp();
        // As at launch.
        if (!delegate()->currentPreferences()) delegate()->setCurrentPreferences(std::make_shared<Preferences>());
    }
    void TearDown() override {
        // The composed mails are kept statically, so without this the next test would find those
        // of the last one.
        MFMailComposeViewController::clearComposedMails();
        DetailFormTest::TearDown();
    }
    PreferencesPtr preferences() { return delegate()->currentPreferences(); }
    std::shared_ptr<PreferencesDetailViewController> openPreferences(const std::string& device = "ipad") {
        // The caller's screen must be up first, since the form opens over it.
        showCaller(device);
        return open<PreferencesDetailViewController>("PreferencesDetailViewController", Value(preferences()));
    }
    void save(QuickDetailViewController& form) {
        // Emptied so that alerts() holds only what this save raised. The tests rely on it when
        // they expect exactly one alert.
        MessageHelper::recorder().clear();
        performSelector(form, "onSave:");
        driver->settle();
    }
    // Goes to the user defaults and not to the Preferences object, so it tells what a save has
    // written, not what is held in memory. A key without a value gives a nil Value.
    static Value stored(const char* key) { return NSUserDefaults::standardUserDefaults().objectForKey(key); }
};

TEST_F(PreferencesForm, ASaveNeedsTilesRowsAndAPortAndStoresNothingOtherwise) {
    auto form = openPreferences();
    ASSERT_TRUE(form);
    // Read before the first save, as the values that each refused save must leave alone.
    const Value rowsBefore = preferences()->rows();
    const Value tilesBefore = preferences()->tiles();
    struct Case {
        const char* field;
        std::string text;
    };
    // Each spoils one field of a form that is otherwise valid.
    // Twenty nines are past what a setting keeps: refused, not clamped to the largest number.
    for (const Case& c : {Case{"Rows", ""}, Case{"Tiles", ""}, Case{"Incoming Port", ""}, Case{"Incoming Port", "70000"},
                          Case{"Incoming Port", "0"}, Case{"Rows", "99999999999999999999"},
                          Case{"Tiles", "-99999999999999999999"}}) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        // Loads the unchanged settings again, which mends the field the previous round spoiled;
        // otherwise the faults would add up and hide which one was refused.
        form->loadData(Value(preferences()));
        // A good change goes in beside the bad one. If a refused save stored the fields it could
        // use, tiles would turn into 7 and the check below would fail. Where the case spoils Tiles
        // itself, the next line types over the 7.
        typeInto(*form, "Tiles", "7");
        typeInto(*form, c.field, c.text);
        save(*form);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Please enter valid data.");
        EXPECT_EQ(preferences()->tiles(), tilesBefore) << "nothing is stored";
        EXPECT_EQ(preferences()->rows(), rowsBefore);
        EXPECT_TRUE(caller->popupController()) << "the form stays";
        // The alert has to go before the next round can work with the form underneath.
        ASSERT_TRUE(driver->pressAlertButton("OK"));
    }

    form->loadData(Value(preferences()));
    // Zero is a valid number of tiles, though an empty field is not; for the port, zero was
    // refused above.
    typeInto(*form, "Tiles", "0");
    typeInto(*form, "Incoming Port", "8088");
    save(*form);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Preferences updated.");
    EXPECT_EQ(preferences()->tiles().intValue(), 0);
    // The port is checked twice: here in the object in use, then in the user defaults, where a new
    // start of the app would look.
    EXPECT_EQ(preferences()->listenerPort().intValue(), 8088);
    EXPECT_EQ(stored("listenerPort").intValue(), 8088);
    EXPECT_FALSE(caller->popupController());
}

// A save that cannot reach the file says so, with the file and why, and keeps the form open
// with what was typed: a folder stands where the settings file would be written.
TEST_F(PreferencesForm, ASaveTheFileRefusesSaysWhyAndTheFormStays) {
    auto form = openPreferences();
    ASSERT_TRUE(form);
    const std::string path = NSUserDefaults::standardUserDefaults().filePath();
    // Makes the parent folders and then a folder with the settings file's own name. Opening that
    // name for writing fails, and the system's reason, "Is a directory", ends the expected
    // message.
    std::filesystem::create_directories(path);
    form->loadData(Value(preferences()));
    typeInto(*form, "Incoming Port", "8088");
    save(*form);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Error");
    EXPECT_EQ(alerts()[0].message, "The settings could not be saved in the file “" + path + "”. The system reported: Is a directory.");
    EXPECT_TRUE(caller->popupController()) << "the form stays";
    ASSERT_TRUE(fieldOf(*form, "Incoming Port"));
    EXPECT_EQ(fieldOf(*form, "Incoming Port")->text(), "8088");
    ASSERT_TRUE(driver->pressAlertButton("OK"));

    // With the folder gone the same form saves.
    std::filesystem::remove(path);
    // Nothing is loaded or typed in between, so the 8088 that is stored now is the text that
    // survived the refused save.
    save(*form);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Preferences updated.");
    // Lets go of the defaults object that did the saving, so that the port checked next has to
    // come from the file.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(stored("listenerPort").intValue(), 8088);
}

TEST_F(PreferencesForm, SettingsTheFormDoesNotShowKeepTheirStoredValues) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // Set to true before the form opens: a save that wrote false for a setting it has no field for
    // would be caught by the loop at the end.
    for (const char* key : {"statusbar", "gradient", "disablebuttonborder"}) defaults.setBool(true, key);
    auto form = openPreferences();
    ASSERT_TRUE(form);
    form->loadData(Value(preferences()));
    typeInto(*form, "Tiles", "3");
    save(*form);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message, "Preferences updated.");
    for (const char* key : {"statusbar", "gradient", "disablebuttonborder"}) EXPECT_TRUE(stored(key).boolValue()) << key;
    EXPECT_EQ(preferences()->tiles().intValue(), 3) << "what the form shows is saved";
}

// The device language off keeps English even where the locale asks for German.
TEST_F(PreferencesForm, TheDeviceLanguageSwitchDecidesTheLanguageOfTheNextLookup) {
    // A resource folder holding nothing but a German table with one word, so "Fehler" can only
    // come from here.
    TemporaryDirectory bundle;
    std::filesystem::create_directories(bundle.path() / "Strings");
    std::ofstream(bundle.path() / "Strings" / "de.json") << R"({"Error": "Fehler"})";
    // Put back after each lookup and before the form is opened again, so that only the lookup of
    // the word Error goes to the temporary folder.
    const std::string resources = NSBundle::mainBundle().resourcePath();
    auto form = openPreferences();
    ASSERT_TRUE(form);
    struct Case {
        bool follow;
        // Without a value the key must be missing from the defaults, which leaves the language to
        // the device.
        std::optional<Array> stored;
        std::string error;
    };
    // Off, on, off again: the last round shows that the switch also works backwards, writing the
    // English entry anew after the round before removed it.
    for (const Case& c : {Case{false, Array{Value("en")}, "Error"}, Case{true, std::nullopt, "Fehler"},
                          Case{false, Array{Value("en")}, "Error"}}) {
        SCOPED_TRACE(c.follow ? "following the device" : "English");
        form->loadData(Value(preferences()));
        element<FormBooleanElement>(*form, "*Device Language")->setBoolValue(c.follow);
        save(*form);
        ASSERT_EQ(alerts().size(), 1u);
        ASSERT_TRUE(driver->pressAlertButton("OK"));
        const Value languages = stored(LocalizedStrings::kAppleLanguagesKey);
        if (c.stored) EXPECT_EQ(languages, Value(*c.stored));
        else EXPECT_TRUE(languages.isNil()) << languages.description();

        NSBundle::mainBundle().setResourcePath(bundle.string());
        const char* all = std::getenv("LC_ALL");
        // Copied into a string at once, because the pointer from getenv need not survive the
        // unsetenv below. Later on, all is only tested for null and not read through.
        const std::string savedAll = all ? all : "";
        // LC_ALL outranks LC_MESSAGES, and both outrank LANG, so they must be out of the way for
        // the German LANG to count.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "de_DE.UTF-8", 1);
        EXPECT_EQ(LocalizedStrings::Error(), c.error);
        NSBundle::mainBundle().setResourcePath(resources);
        if (all) setenv("LC_ALL", savedAll.c_str(), 1);
        // The form is closed and a new one opened, so the next round starts from the settings as
        // just saved and not from the old form's state.
        caller->dismissPopup();
        driver->settle();
        form = open<PreferencesDetailViewController>("PreferencesDetailViewController", Value(preferences()));
        ASSERT_TRUE(form);
    }
}

// The new look reaches the screens under the form at once.
TEST_F(PreferencesForm, ASaveRestylesTheScreensOnTheStack) {
    auto form = openPreferences();
    ASSERT_TRUE(form);
    // Tells the delegate how to find the screen in front. The lambda holds this fixture, so the
    // last line of the test takes it away again; a delegate that kept it would call into a
    // destroyed object.
    delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
    const std::optional<UIColor> before = caller->gridCollectionView()->backgroundColor();
    auto background = element<FormRadioElement>(*form, "Background");
    ASSERT_TRUE(background);
    background->setSelectedItem(Value("Noisy"));
    save(*form);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(preferences()->background(), Value("Noisy"));
    const std::optional<UIColor> after = caller->gridCollectionView()->backgroundColor();
    // Both checks are needed: the next one alone would also pass if the chosen background made no
    // difference to the colour.
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(after == delegate()->currentStyle()->BackColor());
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    driver->snap("forms3-restyled.png");
    delegate()->setVisibleViewControllerSource(nullptr);
}

// The system's words keep their case in the sentence; a closing full stop is not doubled.
TEST_F(PreferencesForm, ASaveFailureQuotesTheSystemsReasonAsItIsWritten) {
    struct Case {
        NSError error;
        std::string reason;
    };
    // The error has no description of its own. The system's words sit one level down, in the user
    // info's underlying error, and the message has to fetch them from there.
    NSError underlying(NSCocoaErrorDomain, 512, {});
    underlying.mutableUserInfo().set(NSUnderlyingErrorKey, Value(Dictionary{{NSLocalizedDescriptionKey, Value("I/O error")}}));
    // The three cases are a nested reason, a bare POSIX code whose text the system supplies, and a
    // description of the error's own. The last ends in a full stop that must go, since the
    // sentence adds one.
    for (const Case& c : {Case{underlying, "I/O error"}, Case{NSError(NSPOSIXErrorDomain, 28), "No space left on device"},
                          Case{NSError::withDescription(NSCocoaErrorDomain, 513, "You don’t have permission."),
                               "You don’t have permission"}}) {
        EXPECT_EQ(PreferencesDetailViewController::saveFailureMessage("/home/Library/Preferences/stelvane.plist", c.error),
                  "The settings could not be saved in the file “/home/Library/Preferences/stelvane.plist”. The system "
                  "reported: " + c.reason + ".");
    }
}

// A save in another bar theme reaches the grid under the form: its search bar, the icons of
// its top bar, and a grid built afresh by a new row view of the same kind.
TEST_F(PreferencesForm, ASaveInAnotherBarThemeRecoloursTheGridsSearchBarTopBarAndRows) {
    driver = std::make_unique<UIDriver>("ipad");
    auto screen = tileScreen();
    screen->dataController = Class<BaseDataController>::named("CallerData");
    // Gives the top bar an icon for topIcon to read. It must be set before showMain builds the
    // screen.
    screen->topButtonBits = BitManager::createButtonVector({2});
    TileData::tiles = numberedTiles(3);
    caller = showMain(*driver, screen);
    delegate()->setVisibleViewControllerSource([this] { return navigation->visibleViewController(); });
    // The colour of the first solid pixel of the top bar's first icon.
    auto topIcon = [this]() -> RGBA8 {
        // Each step may come up empty: no items, a first item that is not an ImageButton, or a
        // button without an image. All of them end in the empty colour, so the comparison fails
        // instead of the test crashing.
        const auto& items = caller->navigationItem()->rightBarButtonItems();
        auto icon = items.empty() ? nullptr : std::dynamic_pointer_cast<ImageButton>(items.front());
        UIImagePtr image = icon ? icon->button()->imageForState(UIControlStateNormal) : nullptr;
        if (!image) return {};
        // Goes through the image row by row and passes over pixels that are partly clear, as at a
        // smoothed edge, so that the colour compared is the icon's full one.
        for (int y = 0; y < image->bitmap().height(); ++y)
            for (int x = 0; x < image->bitmap().width(); ++x)
                if (image->bitmap().pixel(x, y).a == 255) return image->bitmap().pixel(x, y);
        return {};
    };
    // Stops the test when there is no bar colour, because the next line reads through the
    // optional.
    ASSERT_TRUE(caller->searchBar()->barTintColor());
    EXPECT_TRUE(*caller->searchBar()->barTintColor() == delegate()->currentStyle()->toolbarColor()) << "blue from the start";
    EXPECT_EQ(topIcon(), (RGBA8{255, 255, 255, 255}));
    // Kept for comparison: after the save the caller must have another row view object, yet one of
    // the same class.
    const RowViewContollerPtr rowsBefore = caller->rowViewContoller();
    // A search under way: its Cancel was made in the old look.
    caller->searchBar()->setShowsCancelButton(true);
    driver->settle();

    auto form = open<PreferencesDetailViewController>("PreferencesDetailViewController", Value(preferences()));
    ASSERT_TRUE(form);
    auto bar = element<FormRadioElement>(*form, "Bar Theme");
    ASSERT_TRUE(bar);
    bar->setSelectedItem(Value("White"));
    save(*form);
    ASSERT_EQ(alerts().size(), 1u);
    ASSERT_TRUE(driver->pressAlertButton("OK"));

    // Fetched only after the save, since the expected colours are those of the new theme.
    const ThemePtr theme = delegate()->currentStyle();
    ASSERT_TRUE(caller->searchBar()->barTintColor());
    EXPECT_TRUE(*caller->searchBar()->barTintColor() == theme->toolbarColor()) << "the white bar colour";
    EXPECT_TRUE(caller->searchBar()->tintColor() == theme->buttonTitleColor());
    ASSERT_TRUE(caller->searchBar()->cancelButton());
    EXPECT_TRUE(caller->searchBar()->cancelButton()->currentTitleColor() == theme->buttonTitleColor()) << "Cancel reads on white";
    EXPECT_EQ(topIcon(), (RGBA8{0, 144, 223, 255})) << "white icons would vanish on the white bar";
    ASSERT_TRUE(caller->rowViewContoller());
    EXPECT_NE(caller->rowViewContoller(), rowsBefore);
    EXPECT_EQ(caller->rowViewContoller()->className(), rowsBefore->className());
    driver->settle();
    EXPECT_TRUE(driver->viewWithText("Tile 2")) << "the rebuilt grid shows its rows";
    driver->snap("forms-restyled-white-bar.png");
    delegate()->setVisibleViewControllerSource(nullptr);
}

TEST_F(PreferencesForm, DefaultsPutEverythingBackButTheFirstLaunchAndTheFormStays) {
    // This is the one setting that must stay as it is set here, while the three below must give
    // way to the defaults.
    preferences()->setFirstlaunch(false);
    preferences()->setRows(Value(3));
    preferences()->setImagetheme(Value("Teal"));
    preferences()->setAutofitfont(false);
    auto form = openPreferences();
    ASSERT_TRUE(form);
    // The row is brought into view so that it can be tapped; Rows is brought back in the same way
    // before its field is read.
    reveal(*form, "Defaults");
    ASSERT_TRUE(driver->tap("Defaults"));
    // The expected number of rows comes from the defaults themselves, so the test goes on holding
    // if that number changes. The image theme and the font fitting are spelled out instead.
    const Value defaults(Preferences::defaultValues());
    EXPECT_EQ(preferences()->rows(), defaults["rows"]);
    EXPECT_EQ(preferences()->imagetheme(), Value("Blue"));
    EXPECT_TRUE(preferences()->autofitfont());
    EXPECT_FALSE(preferences()->firstlaunch());
    EXPECT_TRUE(caller->popupController());
    reveal(*form, "Rows");
    EXPECT_EQ(fieldOf(*form, "Rows")->text(), defaults["rows"].stringValue()) << "shown at once";
}

TEST_F(PreferencesForm, TheFormsEndScrollsClearOfTheHomeIndicatorsStripOnANotchedPhone) {
    auto form = openPreferences("iphone-notch");
    ASSERT_TRUE(form);
    for (bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        landscape(sideways);
        driver->settle();
        // Taken anew in each orientation, after the turn has settled, because its largest offset
        // and its row positions depend on the layout.
        UITableView& table = *form->formDialogTableView();
        // As far as a finger can drag it.
        table.setContentOffset(table.maximumContentOffset());
        driver->settle();
        FormElementPtr last = element(*form, "Defaults");
        ASSERT_TRUE(last);
        // A null target converts to the window's coordinates, which the row needs before it can be
        // compared with the height of the window.
        const CGRect row = table.convertRectToView(table.rectForRowAtIndexPath(*last->getIndexPath()), nullptr);
        const double strip = UIDevice::currentDevice().safeAreaInsets().bottom;
        // With a strip of zero the next check would prove nothing about keeping clear of it, so
        // the test insists that there is one.
        ASSERT_GT(strip, 0);
        // The row's lower edge may touch the strip but not enter it: in a window 800 points high
        // with a strip of 34, it must end at 766 or above.
        EXPECT_LE(CGRectGetMaxY(row), table.window()->bounds().size.height - strip);
        driver->snap(std::string("forms3-preferences-notch-end-") + (sideways ? "sideways.png" : "upright.png"));
    }
    // Turns the device upright again so that the change does not reach past this test.
    landscape(false);
}

TEST_F(PreferencesForm, ThePopupIsTallerWhileDebuggingAndLowInLandscape) {
    auto form = openPreferences();
    landscape(false);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->popupContentSize(), (CGSize{600, 800}));
    EXPECT_EQ(element(*form, "EMail Debug Info"), nullptr);
    preferences()->setDebug(true);
    // The same open form answers differently now, so the size is worked out when asked for: 50
    // points more while debugging. In landscape it is 600, even with debugging still on.
    EXPECT_EQ(form->popupContentSize(), (CGSize{600, 850}));
    landscape(true);
    EXPECT_EQ(form->popupContentSize(), (CGSize{600, 600}));
    landscape(false);
    // The first form was built with debugging off. Whether the mail row appears is checked on a
    // new form, built with the setting on.
    caller->dismissPopup();
    driver->settle();
    auto debugging = open<PreferencesDetailViewController>("PreferencesDetailViewController", Value(preferences()));
    ASSERT_TRUE(debugging);
    EXPECT_NE(element(*debugging, "EMail Debug Info"), nullptr);
    EXPECT_EQ(caller->popupController()->contentSize(), (CGSize{600, 850}));
    driver->snap("forms3-preferences-debug.png");
}

TEST_F(PreferencesForm, TheDebugLogGoesOnlyWithASentMail) {
    preferences()->setDebug(true);
    const std::string log = DebugHelper::singleton().logFile();
    // The stream is a temporary, so the text is written out and the file closed by the end of this
    // statement, before the form attaches it.
    std::ofstream(log) << "Crash: out of paper\n";
    auto form = openPreferences();
    ASSERT_TRUE(form);
    // The order matters: Send removes the log, so a round after it would have no file to attach.
    for (const char* button : {"Cancel", "Send"}) {
        SCOPED_TRACE(button);
        // Cleared in each round, so that the single mail expected below is the one just composed.
        MFMailComposeViewController::clearComposedMails();
        reveal(*form, "EMail Debug Info");
        ASSERT_TRUE(driver->tap("EMail Debug Info"));
        driver->settle();
        const auto mails = MFMailComposeViewController::composedMails();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].subject, "Debug Info");
        ASSERT_EQ(mails[0].attachments.size(), 1u);
        EXPECT_EQ(mails[0].attachments[0].fileName, "debug.log");
        EXPECT_EQ(mails[0].attachments[0].mimeType, "text/plain");
        EXPECT_EQ(std::string(mails[0].attachments[0].data.begin(), mails[0].attachments[0].data.end()), "Crash: out of paper\n");
        ASSERT_TRUE(driver->tap(button));
        driver->settle();
        // One check for both outcomes: after Cancel the file must still exist, after Send it must
        // be gone.
        EXPECT_EQ(std::filesystem::exists(log), std::string(button) == "Cancel");
        EXPECT_EQ(driver->viewWithText("Send"), nullptr) << "the composer closes";
    }
}

// No control of the form sends its help; the action opens the user guide on the maker's site
// in the browser, and the form stays.
TEST_F(PreferencesForm, HelpOpensTheUserGuideInTheBrowser) {
    auto form = openPreferences();
    ASSERT_TRUE(form);
    ASSERT_TRUE(respondsToSelector(*form, "onHelp:"));
    performSelector(*form, "onHelp:");
    driver->settle();
    // Compares the whole list of opened addresses, so a second one would fail the test as well as
    // a wrong one.
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs(),
              std::vector<std::string>{"http://stelvane.example.com/main/Products/Stelvane/Downloads/latest/"
                                       "Stelvane%20User%20Guide.pdf"});
    EXPECT_TRUE(caller->popupController()) << "the form stays";
}

}  // namespace
