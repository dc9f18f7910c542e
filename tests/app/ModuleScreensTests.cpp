// The module screen factories the application registers at start-up: from each saved-server
// list, the module's first screen comes from its own factory.

#include <gtest/gtest.h>

#include "app/ApplicationEntry.h"
#include "screens/BridgeScreenData.h"
#include "screens/Parent.h"
#include "screens/ScreenConstants.h"

namespace {

// Walks four saved-server lists through one delegate, opening each list by id with no parent and
// then using its childscreen id to open the module's first screen. The list is handed to that
// second call inside a Parent node. The final part makes the same kind of lookup for an
// application outside those four and expects a screen with no title.
TEST(ModuleScreens, EachSavedServerListOpensItsModulesFirstScreen) {
    auto delegate = ApplicationEntry::makeDelegate();
    struct Case {
        const char* list;
        const char* application;
        const char* firstTitle;
        const char* firstMethod;
    };
    for (const Case& c : {Case{SCREEN_WINOWS_SERVER, APP_WINDOWS, "Management", ""},
                          Case{SCREEN_TFS_SERVER, APP_TFS, "Collections", "Collections"},
                          Case{SCREEN_VISUALSTUDIO_SERVER, APP_VISUALSTUDIO, "Visual Studio", ""},
                          Case{SCREEN_ACCESS_SERVER, APP_ACCESS, "Tables", "Tables"}}) {
        SCOPED_TRACE(c.list);
        ScreenDataPtr list = delegate->GetScreen(c.list, nullptr);
        ASSERT_TRUE(list);
        auto node = std::make_shared<Parent>();
        node->setScreen(list);
        ScreenDataPtr first = delegate->GetScreen(list->childscreen, node);
        auto bridgeScreen = std::dynamic_pointer_cast<BridgeScreenData>(first);
        // A failed cast yields null, so this stops before bridgeMethod is read below.
        ASSERT_TRUE(bridgeScreen);
        EXPECT_EQ(first->id, list->childscreen);
        EXPECT_EQ(first->application, c.application);
        EXPECT_EQ(first->title, c.firstTitle);
        EXPECT_EQ(bridgeScreen->bridgeMethod, c.firstMethod);
    }
    // Ids of no module still reach the bare bridge screen.
    auto mysql = std::make_shared<ScreenData>();
    mysql->application = APP_MYSQL;
    auto node = std::make_shared<Parent>();
    node->setScreen(mysql);
    EXPECT_TRUE(delegate->GetScreen("SCREEN_WIN_HOME_ID", node)->title.empty());
    // The delegate slot is global to the process, so it is emptied before other tests run.
    QuorAppDelegate::setApplicationDelegate(nullptr);
}

}  // namespace
