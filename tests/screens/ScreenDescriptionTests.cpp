// Screen descriptions and the navigation chain: segue routing along the chain, what a node
// keeps once its screen is gone, what a segue request carries to the screen it opens, and the
// classes a record names.

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/MessageHelper.h"
#include "foundation/StelvaneAppDelegate.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "screens/BaseDataController.h"
#include "screens/BaseViewController.h"
#include "screens/DetailForm.h"
#include "screens/MenuGridData.h"
#include "screens/Parent.h"
#include "screens/ScreenConstants.h"
#include "screens/ScreenData.h"
#include "screens/SegueRequest.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/screens/ScreenTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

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

// Answers a plain record for every id, and notes for each what the description of the screen
// being left held at that moment, in the middle of its segue.
class NotingRegistry : public ScreenRegistry {
public:
    ScreenDataPtr GetScreen(const std::string& screenId, const ParentPtr& parent) override {
        ScreenDataPtr left = parent ? parent->screen() : nullptr;
        if (left) during.push_back(left->childscreen + (left->contentismenu ? " menu " : " rows ") + left->toSegue);
        return screenWith(screenId);
    }
    std::vector<std::string> during;
};

// A second kind of destination, so that a test sees which segue ran.
class OtherScreen : public BaseViewController {};

class SegueRequestTest : public ScreenDataTest {
protected:
    void SetUp() override {
        ScreenDataTest::SetUp();
        registry = std::make_shared<NotingRegistry>();
        std::dynamic_pointer_cast<StelvaneAppDelegate>(delegate())->setScreenRegistry(registry);
        UIStoryboard::mainStoryboard()->removeAll();
        UIStoryboard::mainStoryboard()->registerSegue("Plain", [] { return std::make_shared<BaseViewController>(); });
        UIStoryboard::mainStoryboard()->registerSegue("Other", [] { return std::make_shared<OtherScreen>(); });
    }
    void TearDown() override {
        UIStoryboard::mainStoryboard()->removeAll();
        ScreenDataTest::TearDown();
    }
    // A screen of `screen` first on a navigation stack on the window.
    std::shared_ptr<BaseViewController> showSource(UIDriver& driver, const ScreenDataPtr& screen) {
        auto source = std::make_shared<BaseViewController>();
        source->setScreen(screen);
        navigation = std::make_shared<UINavigationController>(source);
        driver.setRoot(navigation);
        driver.settle();
        return source;
    }
    BaseViewController* top() const { return dynamic_cast<BaseViewController*>(navigation->topViewController().get()); }

    std::shared_ptr<NotingRegistry> registry;
    std::shared_ptr<UINavigationController> navigation;
};

// Two screens opened back to back from one description, each with its own child and segue;
// the description reads as built during each segue and after, and a segue without a request
// opens what the description names.
TEST_F(SegueRequestTest, EachOpeningGetsItsOwnValuesAndTheDescriptionStaysAsBuilt) {
    UIDriver driver;
    auto screen = screenWith(SCREEN_BRIDGE, "Plain");
    screen->childscreen = SCREEN_HOME;
    screen->contentismenu = true;
    auto source = showSource(driver, screen);

    auto first = SegueRequest::of(screen.get());
    first->childScreen = "SCREEN_FIRST";
    first->contentIsMenu = false;
    auto second = SegueRequest::of(screen.get());
    second->childScreen = "SCREEN_SECOND";
    second->segue = "Other";
    EXPECT_TRUE(first->performFrom(*source));
    EXPECT_TRUE(second->performFrom(*source));
    driver.settle();
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    auto* opened = dynamic_cast<BaseViewController*>(navigation->viewControllers()[1].get());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->screen()->id, "SCREEN_FIRST");
    EXPECT_EQ(typeid(*opened), typeid(BaseViewController));
    ASSERT_TRUE(dynamic_cast<OtherScreen*>(top()));
    EXPECT_EQ(top()->screen()->id, "SCREEN_SECOND");
    EXPECT_EQ(top()->parent()->screen(), screen);

    navigation->popToRootViewControllerAnimated(false);
    driver.settle();
    source->performSegueWithIdentifier("Plain", Value(source));
    driver.settle();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(top()->screen()->id, SCREEN_HOME);

    const std::string asBuilt = std::string(SCREEN_HOME) + " menu Plain";
    EXPECT_EQ(registry->during, std::vector<std::string>(3, asBuilt));
    EXPECT_EQ(screen->childscreen + (screen->contentismenu ? " menu " : " rows ") + screen->toSegue, asBuilt);
    EXPECT_TRUE(errors().empty());
}

// What opening raises is shown as one "Error" alert with its reason, and the caller learns
// that nothing opened; the description is as it was.
TEST_F(SegueRequestTest, AFailingOpeningShowsItsReasonAndSaysSo) {
    UIDriver driver;
    auto screen = screenWith(SCREEN_BRIDGE, "Plain");
    screen->childscreen = SCREEN_HOME;
    auto source = showSource(driver, screen);

    auto request = SegueRequest::of(screen.get());
    request->childScreen = "SCREEN_ELSEWHERE";
    request->segue = "NoSuchSegue";
    EXPECT_FALSE(request->performFrom(*source));
    EXPECT_FALSE(SegueRequest::openShowingFailure([] { throw std::runtime_error("The form cannot be built."); }));
    EXPECT_TRUE(SegueRequest::openShowingFailure([] {}));
    driver.settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(screen->childscreen, SCREEN_HOME);
    EXPECT_EQ(screen->toSegue, "Plain");
    const std::vector<std::string> shown = errors();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("NoSuchSegue"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "The form cannot be built.");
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
