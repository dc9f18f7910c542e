// The application delegate's services apart from the store: addresses, screen lookup, the
// help-video list, theme colours, folders and the version entries.

#include <filesystem>

#include "foundation/ColorPalette.h"
#include "foundation/ScreenRegistry.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/foundation/StoreHome.h"

// Exercises the application delegate through small separate checks, most on a delegate from the
// StoreHome fixture. ScreenData and Parent are given bare bodies here, at global scope where the
// registry's signature names them, so that CountingRegistry can make a screen and remember its
// parent. Answers from outside are supplied by the tests: the registry and the JSON getter are set
// on the delegate before the calls that rely on them, and theme choices go in through Preferences.
class ScreenData {
public:
    explicit ScreenData(std::string id) : id(std::move(id)) {}
    std::string id;
};
class Parent {};

namespace {

// Makes a new screen at each call and keeps the parent it was last given, which shows that the
// delegate hands both arguments on. It keeps no count.
class CountingRegistry : public ScreenRegistry {
public:
    std::shared_ptr<ScreenData> GetScreen(const std::string& screenId, const std::shared_ptr<Parent>& parent) override {
        lastParent = parent;
        return std::make_shared<ScreenData>(screenId);
    }
    std::shared_ptr<Parent> lastParent;
};

class AppDelegateTest : public StoreHome {};

TEST_F(AppDelegateTest, SiteAddressesAppendThePathUnchanged) {
    EXPECT_EQ(QuorAppDelegate::getUrl("Products/Stelvane/"), "http://stelvane.example.com/main/Products/Stelvane/");
    // The space stays as it is, with no escaping, and the secure form gives the same address as
    // the plain one.
    EXPECT_EQ(QuorAppDelegate::getSecureUrl("a b"), QuorAppDelegate::getUrl("a b"));
    EXPECT_EQ(QuorAppDelegate::getProcessUrl("api/link/videos"), "http://stelvane.example.com/process/api/link/videos");
    EXPECT_EQ(QuorAppDelegate::getProcessSecureUrl("x"), QuorAppDelegate::getProcessUrl("x"));
    EXPECT_EQ(StelvaneAppDelegate::helpUrl(),
              "http://stelvane.example.com/main/Products/Stelvane/Downloads/latest/Stelvane%20User%20Guide.pdf");
}

TEST_F(AppDelegateTest, ScreenLookupGoesToTheRegisteredRegistry) {
    auto base = std::make_shared<QuorAppDelegate>();
    // With no registry set the answer is null, for the base delegate and the derived one alike.
    EXPECT_EQ(base->GetScreen("SCREEN_BRIDGE", nullptr), nullptr);
    auto app = delegate();
    EXPECT_EQ(app->GetScreen("SCREEN_BRIDGE", nullptr), nullptr);
    auto registry = std::make_shared<CountingRegistry>();
    app->setScreenRegistry(registry);
    auto parent = std::make_shared<Parent>();
    auto first = app->GetScreen("SCREEN_HOME", parent);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, "SCREEN_HOME");
    EXPECT_EQ(registry->lastParent, parent);
    EXPECT_NE(app->GetScreen("SCREEN_HOME", parent), first);  // a new description each time
}

TEST_F(AppDelegateTest, VideoListReplacesTheLinksOnlyWhenNotEmpty) {
    auto app = delegate();
    std::vector<std::string> requested;
    Value answer = Value::array();
    // Calls back before it returns, so the links can be checked right after getVideoLinks. The
    // answer is captured by reference, so changing it is enough for the next request.
    app->setSimpleJSONGet([&](const std::string& url, std::function<void(const Value&)> datareceived) {
        requested.push_back(url);
        datareceived(answer);
    });
    app->getVideoLinks();
    EXPECT_EQ(requested, std::vector<std::string>{"http://stelvane.example.com/process/api/link/videos"});
    EXPECT_TRUE(app->videoLinks().isNil());
    answer = Value::array({Value::dictionary({{"name", "Intro"}, {"url", "http://v/1"}})});
    app->getVideoLinks();
    EXPECT_EQ(app->videoLinks(), answer);
    answer = Value::dictionary({{"error", "down"}});
    app->getVideoLinks();
    EXPECT_EQ(app->videoLinks().count(), 1u);
}

TEST_F(AppDelegateTest, ThemeColoursComeFromThePreferences) {
    Preferences::registerDefaults();
    auto app = delegate();
    EXPECT_EQ(app->barColor(), ColorPalette::ThemeBlue());
    // Never handed to the delegate, so its values must reach the delegate through the defaults
    // they share.
    Preferences preferences;
    preferences.setImagetheme(Value("Red"));
    // "Default" makes the bar follow the image theme, here red, while "Pink" for the tiles comes
    // out as grey.
    preferences.setBartheme(Value("Default"));
    preferences.setTilestheme(Value("Pink"));
    EXPECT_EQ(app->barColor(), ColorPalette::ThemeRed());
    EXPECT_EQ(app->imageColor(), ColorPalette::ThemeRed());
    EXPECT_EQ(app->tilesColor(), ColorPalette::ThemeGrey());
    EXPECT_FALSE(app->cloudAvailable());
}

TEST_F(AppDelegateTest, FoldersAndVersionEntries) {
    auto app = delegate();
    EXPECT_EQ(app->applicationDocumentsDirectory(), home() + "/Documents");
    EXPECT_EQ(app->applicationHiddenDocumentsDirectory(), privateDocuments());
    EXPECT_TRUE(std::filesystem::is_directory(privateDocuments()));

    const std::string scratch = QuorAppDelegate::URLForTemporaryFolder();
    ASSERT_FALSE(scratch.empty());
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
    // Each call makes a fresh folder, so two callers do not share files.
    EXPECT_NE(QuorAppDelegate::URLForTemporaryFolder(), scratch);

    app->setVestionInSettings();
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Only the type is checked, so the test holds whatever the version is.
    EXPECT_TRUE(defaults.objectForKey("version").isString());
    EXPECT_TRUE(defaults.objectForKey("product").isString());
}

}  // namespace
