// The strings tables: the English table holds every text the code asks for, and a second
// language's table (a test-only one: none ships) is taken or left as the "*Device Language"
// setting says.

#include <gtest/gtest.h>

#include "tests/support/FileText.h"
#include "tests/support/FilesUnder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/SavedLanguage.h"
#include "tests/support/TemporaryDirectory.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/MessageRecorder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/support/strings/StringsRecorder.h"

namespace {

namespace fs = std::filesystem;

// The text of a C++ string literal's body.
std::string unescaped(const std::string& body) {
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const char next = body[++i];
        text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return text;
}

TEST(BundleStrings, EveryLiteralKeyOfTheCodeIsInTheEnglishTable) {
    // Texts written where they are asked for, directly or through a file's own `localized`
    // shorthand (but where that reads a named table); texts the code computes are heard by the
    // recorder in the tests that show them.
    // A key may be written as adjacent literals, which the compiler joins.
    const std::regex asked(R"re((getLocalizedString|getMessageWithFormat|localized)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    const std::set<std::string> english = StringsRecorder::englishKeys();
    ASSERT_GT(english.size(), 200u);
    int found = 0;
    for (const char* folder : {"foundation", "bridge", "toolkit", "webserver", "screens", "forms", "reports", "Controller",
                               "app", "support"}) {
        for (const fs::path& file : filesUnder(sourceDirectory() / folder)) {
            const std::string extension = file.extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            const std::string source = fileText(file);
            if ((source.find("getLocalizedString") == std::string::npos &&
                 source.find("getMessageWithFormat") == std::string::npos) ||
                source.find("localizedStringFromTable") != std::string::npos)
                continue;
            for (std::sregex_iterator it(source.begin(), source.end(), asked), end; it != end; ++it) {
                ++found;
                std::string key;
                const std::string literals = (*it)[2];
                for (std::sregex_iterator part(literals.begin(), literals.end(), literal); part != end; ++part)
                    key += unescaped((*part)[1]);
                EXPECT_TRUE(english.count(key)) << "missing string: " << key << " (" << file.string() << ")";
            }
        }
    }
    EXPECT_GE(found, 5) << "the scan finds the calls at all";
}

TEST(BundleStrings, TheRecorderListsTheKeysTheEnglishTableLacks) {
    StringsRecorder recorder;
    LocalizedStrings::Error();
    LocalizedStrings::getLocalizedString("A text nobody wrote down");
    LocalizedStrings::getMessageWithFormat("Another %@ nobody wrote down", {1});
    LocalizedStrings::localizedStringFromTable("Copy Link", "WebBrowserController");  // its own table
    EXPECT_EQ(recorder.missingFromEnglishTable(),
              (std::vector<std::string>{"A text nobody wrote down", "Another %@ nobody wrote down"}));
    EXPECT_TRUE(recorder.keys().count("Error"));
    EXPECT_FALSE(recorder.keys().count("Copy Link"));
}

// A bundle of its own with the shipped English table and the test's German one; the device
// speaks German.
class DeviceLanguageTest : public FreshHome {
protected:
    void SetUp() override {
        FreshHome::SetUp();
        language_.emplace();
        setenv("LANG", "de_DE.UTF-8", 1);
        const fs::path strings = fs::path(scratch()) / "bundle" / "Strings";
        fs::create_directories(strings);
        fs::copy_file(fs::path(language_->shippedResources()) / "Strings" / "en.json", strings / "en.json");
        fs::copy_file(sourceDirectory() / "tests" / "fixtures" / "strings" / "de.json", strings / "de.json");
        NSBundle::mainBundle().setResourcePath(scratch() + "/bundle");
        alerts_ = std::make_shared<MessageRecorder>();
        MessageHelper::setPresenter(alerts_);
    }
    void TearDown() override {
        MessageHelper::setPresenter(nullptr);
        language_.reset();
        FreshHome::TearDown();
    }

    // What the preferences store when "*Device Language" is saved: on removes the list, off
    // leaves English alone.
    static void saveDeviceLanguage(bool on) {
        NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
        if (on) defaults.removeObjectForKey(LocalizedStrings::kAppleLanguagesKey);
        else defaults.setObject(Value(Array{Value("en")}), LocalizedStrings::kAppleLanguagesKey);
        defaults.synchronize();
    }

    // The alert a bridge-list validation failure shows.
    MessageAlert validationAlert() {
        alerts_->clear();
        MessageHelper::ShowMessage(LocalizedStrings::BridgeServerInvalid() + "\r\n" + LocalizedStrings::PortInvalid(), false);
        return alerts_->messages().back();
    }

private:
    std::optional<SavedLanguage> language_;
    std::shared_ptr<MessageRecorder> alerts_;
};

TEST_F(DeviceLanguageTest, OnFollowsTheDeviceOffShowsEnglish) {
    // Never saved: the device's language.
    EXPECT_EQ(LocalizedStrings::Language(), "*Gerätesprache");
    MessageAlert alert = validationAlert();
    EXPECT_EQ(alert.title, "Hinweis");
    EXPECT_EQ(alert.message, "Bridge-Server ist ungültig.\r\nPort ist ungültig.");

    saveDeviceLanguage(false);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().arrayForKey("AppleLanguages"), (Array{Value("en")}));
    alert = validationAlert();
    EXPECT_EQ(alert.title, "Information");
    EXPECT_EQ(alert.message, "Bridge Server is invalid.\r\nPort is invalid.");
    EXPECT_EQ(LocalizedStrings::Delete("Bridge1"), "Delete Bridge1?");

    saveDeviceLanguage(true);
    EXPECT_EQ(LocalizedStrings::Error(), "Fehler");
    // A text the German table lacks stays English.
    EXPECT_EQ(LocalizedStrings::Filter(), "Filter");
    EXPECT_EQ(LocalizedStrings::Restart(), "Restart");
}

TEST_F(DeviceLanguageTest, TheStoredListComesBeforeTheLocale) {
    struct Case {
        Value stored;
        const char* error;
    };
    const Case cases[] = {
        {Value(Array{Value("de-CH"), Value("en")}), "Fehler"},  // a region without a table: its language's
        {Value(Array{Value("fr"), Value("en")}), "Error"},      // the first with a table wins
        {Value(Array{Value("../de")}), "Fehler"},               // no path out of the folder: as if unset
        {Value(Array{}), "Fehler"},
        {Value("en"), "Fehler"},                                // not a list: unset
    };
    for (const Case& c : cases) {
        NSUserDefaults::standardUserDefaults().setObject(c.stored, LocalizedStrings::kAppleLanguagesKey);
        EXPECT_EQ(LocalizedStrings::Error(), c.error) << c.stored.description();
    }
}

}  // namespace
