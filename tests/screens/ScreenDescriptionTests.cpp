// Screen descriptions and the navigation chain: segue routing along the chain, what a node
// keeps once its screen is gone, fields swapped for one segue, and the classes a record names.

#include <gtest/gtest.h>

#include "foundation/MessageHelper.h"
#include "platform/ui/UIViewController.h"
#include "screens/BaseDataController.h"
#include "screens/DetailForm.h"
#include "screens/MenuGridData.h"
#include "screens/Parent.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"
#include "tests/foundation/ui/ScreenHome.h"

namespace {

ScreenDataPtr screenWith(const std::string& id, const std::string& toSegue = "") {
    auto screen = std::make_shared<ScreenData>();
    screen->id = id;
    screen->toSegue = toSegue;
    return screen;
}

ParentPtr nodeFor(const ScreenDataPtr& screen, const ParentPtr& up = nullptr) {
    auto node = std::make_shared<Parent>();
    node->setScreen(screen);
    node->setParent(up);
    return node;
}

TEST(Parent, NextSegueIsTheOneTwoLevelsUpElseTheOwn) {
    EXPECT_EQ(ScreenData::nextSegueFrom("Menus1"), "Menus1");
    EXPECT_EQ(ScreenData::nextSegueFrom(""), "");

    auto list = screenWith(SCREEN_MYSQL_SERVER, "Menu");
    auto databases = screenWith("SCREEN_MYSQL_DATABASES", "Menus1");
    auto silent = screenWith("SCREEN_SILENT");
    struct Case {
        const char* what;
        ParentPtr node;
        std::string expected;
    };
    auto listNode = nodeFor(list);
    auto silentNode = nodeFor(silent);
    const std::vector<Case> cases = {
        {"no parent: the own", nodeFor(databases), "Menus1"},
        {"the parent's screen's", nodeFor(databases, listNode), "Menu"},
        {"a parent without a segue: the own", nodeFor(databases, silentNode), "Menus1"},
        {"neither has one", nodeFor(silent, silentNode), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.node->nextSegue(), c.expected) << c.what;
}

TEST(Parent, KnowsTheScreensAboveIt) {
    auto bridges = screenWith(SCREEN_BRIDGE);
    auto home = screenWith(SCREEN_HOME);
    auto list = screenWith(SCREEN_MYSQL_SERVER);
    auto first = nodeFor(bridges);
    auto second = nodeFor(home, first);
    auto third = nodeFor(list, second);
    EXPECT_TRUE(third->isParentScreen(SCREEN_MYSQL_SERVER)) << "the node itself";
    EXPECT_TRUE(third->isParentScreen(SCREEN_BRIDGE));
    EXPECT_FALSE(third->isParentScreen(SCREEN_ORACLE_SERVER));
    EXPECT_FALSE(second->isParentScreen(SCREEN_MYSQL_SERVER)) << "nothing below is searched";
}

TEST(Parent, KeepsItsRowWhenTheScreenAndDataControllerGo) {
    auto node = std::make_shared<Parent>();
    auto tile = MenuGridData::initWithMenu("MySql", "mysql");
    {
        auto screen = screenWith(SCREEN_HOME);
        auto dataController = std::make_shared<BaseDataController>();
        node->setScreen(screen);
        node->setDataController(dataController);
        node->setData(Value(tile));
        EXPECT_EQ(node->screen(), screen);
        EXPECT_EQ(node->dataController(), dataController);
    }
    EXPECT_EQ(node->screen(), nullptr);
    EXPECT_EQ(node->dataController(), nullptr);
    EXPECT_EQ(node->data().asObjectOf<MenuGridData>(), tile);
    EXPECT_EQ(node->nextSegue(), "");
    EXPECT_FALSE(node->isParentScreen(SCREEN_HOME));
}

class ScreenDataTest : public ScreenHome {
protected:
    std::vector<std::string> errors() {
        std::vector<std::string> texts;
        for (const MessageAlert& alert : MessageHelper::recorder().messages()) {
            EXPECT_EQ(alert.title, "Error");
            texts.push_back(alert.message);
        }
        return texts;
    }
};

TEST_F(ScreenDataTest, SwappedFieldsComeBackAfterTheSegueAndWhenItRaises) {
    auto screen = screenWith(SCREEN_BRIDGE, "Menu");
    screen->childscreen = SCREEN_HOME;
    screen->detailViewController = Class<DetailForm>::named("BridgeDetailViewController");

    std::vector<std::string> seen;
    const ScreenData::Swap swap{SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID, true, std::nullopt,
                                Class<DetailForm>::named("PreferencesDetailViewController")};
    EXPECT_TRUE(screen->swapForOneSegue(swap, [&] {
        seen = {screen->childscreen, screen->contentismenu ? "menu" : "rows", screen->toSegue,
                screen->detailViewController.name()};
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{SCREEN_GENERAL_LOCAL_FILE_BROWSER_ID, "menu", "Menu",
                                              "PreferencesDetailViewController"}));

    // A segue nobody registered raises inside; the record is put back and the reason shown.
    auto controller = std::make_shared<UIViewController>();
    EXPECT_FALSE(screen->swapForOneSegue({.childscreen = "SCREEN_ELSEWHERE", .toSegue = "NoSuchSegue"},
                                         [&] { controller->performSegueWithIdentifier(screen->toSegue); }));
    EXPECT_EQ(screen->childscreen, SCREEN_HOME);
    EXPECT_FALSE(screen->contentismenu);
    EXPECT_EQ(screen->toSegue, "Menu");
    EXPECT_EQ(screen->detailViewController.name(), "BridgeDetailViewController");
    const std::vector<std::string> shown = errors();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("NoSuchSegue"), std::string::npos) << shown[0];
}

class RecordedDataController : public BaseDataController {};

TEST_F(ScreenDataTest, ClassesNobodyRegisteredAreNamedInOneAlertEach) {
    auto screen = std::make_shared<ScreenData>();
    // No class: a plain data controller, silently.
    auto plain = screen->createDataController();
    ASSERT_TRUE(plain);
    EXPECT_EQ(typeid(*plain), typeid(BaseDataController));
    EXPECT_TRUE(errors().empty());

    // Registered: made.
    registerClass(Class<Object>::of<RecordedDataController>("RecordedDataController"));
    screen->dataController = Class<BaseDataController>::named("RecordedDataController");
    EXPECT_TRUE(isKindOfClass<RecordedDataController>(screen->createDataController()));
    EXPECT_TRUE(errors().empty());

    // Nobody registered it: the screen still gets a plain one, and the user hears the name.
    screen->dataController = Class<BaseDataController>::named("NeverRegisteredDataController");
    plain = screen->createDataController();
    ASSERT_TRUE(plain);
    EXPECT_EQ(typeid(*plain), typeid(BaseDataController));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Class not found: NeverRegisteredDataController"}));

    // Any other class field: nothing made, one alert.
    MessageHelper::recorder().clear();
    EXPECT_FALSE(ScreenData::instantiate(Class<DetailForm>::named("NeverRegisteredForm")));
    EXPECT_FALSE(ScreenData::instantiate(Class<DetailForm>()));
    EXPECT_EQ(errors(), (std::vector<std::string>{"Class not found: NeverRegisteredForm"}));
}

}  // namespace
