// The toolbar: one button per id set, in the toolbar's own order, spaced, each sending its
// action by name to the delegate; shown on the navigation toolbar or at the top.

#include <gtest/gtest.h>

#include "platform/foundation/ActionTable.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIToolbar.h"
#include "screens/ToolBar.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Answers every toolbar action by recording its name and the button that sent it.
class ActionRecorder : public Object {
public:
    static const ActionTable& classActions() {
        static const ActionTable table = [] {
            auto builder = ActionTable::declare<ActionRecorder>(Object::classActions());
            for (const ToolBar::Button& button : ToolBar::buttons())
                std::move(builder).action(button.action, [name = std::string(button.action)](ActionRecorder& self, const Value& sender) {
                    self.heard.push_back(name);
                    self.senders.push_back(sender.asObjectOf<ImageButton>());
                    return Value();
                });
            return ActionTable(std::move(builder));
        }();
        return table;
    }
    const ActionTable& actions() const override { return classActions(); }

    std::vector<std::string> heard;
    std::vector<ImageButtonPtr> senders;
};

ToolBarPtr toolbarFor(const std::shared_ptr<Object>& delegate, std::initializer_list<std::uint32_t> ids) {
    ToolBarPtr toolbar = ToolBar::initWithDelgate(delegate);
    toolbar->setButtonBits(BitManager::createButtonVector(ids));
    return toolbar;
}

// What the items are: a button's action, "space" (10 points) or "flexible".
std::vector<std::string> describe(const std::vector<UIBarButtonItemPtr>& items, ActionRecorder& recorder) {
    std::vector<std::string> described;
    for (const UIBarButtonItemPtr& item : items) {
        if (item->isFlexibleSpace()) {
            described.push_back("flexible");
        } else if (item->isFixedSpace()) {
            described.push_back(item->width() == 10 ? "space" : "space of another width");
        } else if (auto button = std::dynamic_pointer_cast<ImageButton>(item)) {
            const std::size_t before = recorder.heard.size();
            button->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
            described.push_back(recorder.heard.size() == before + 1 ? recorder.heard.back() : "silent button");
        } else {
            described.push_back("other item");
        }
    }
    return described;
}

class ToolBarTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        installTheme();
    }
    std::shared_ptr<ActionRecorder> recorder = std::make_shared<ActionRecorder>();
};

TEST_F(ToolBarTest, ButtonsStandInPositionOrder) {
    ToolBarPtr toolbar = ToolBar::initWithDelgate(recorder);
    auto all = std::make_shared<BitManager>(BitManager::buttonCapacity);
    for (std::uint32_t id = 0; id < BitManager::buttonCapacity; ++id) all->setBit(id);
    toolbar->setButtonBits(all);
    const std::vector<UIBarButtonItemPtr> items = toolbar->createButtons();

    std::vector<std::string> expected;
    for (std::uint32_t id : {12, 4, 30, 1, 2, 3, 32, 31, 6, 7, 41, 36, 5, 8, 10, 11, 13, 39, 14, 15, 17, 16,
                             18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 9, 40, 34, 33, 35, 37, 38, 42, 43, 44}) {
        if (!expected.empty()) expected.push_back("space");
        expected.push_back(ToolBar::button(id)->action);
    }
    EXPECT_EQ(describe(items, *recorder), expected);

    // Tags are the ids but for filter and mail, which share the chart's and share's tags.
    std::vector<std::int64_t> tags;
    for (const ImageButtonPtr& sender : recorder->senders) tags.push_back(sender->tag());
    EXPECT_EQ(tags, (std::vector<std::int64_t>{12, 4, 30, 1, 2, 3, 32, 31, 6, 7, 39, 36, 5, 8, 10, 11, 13, 39, 14, 15, 17, 16,
                                               18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 40, 40, 34, 33, 35, 37, 38, 42, 43, 44}));
    // Every button is new, and the sender of its action.
    ASSERT_EQ(recorder->senders.size(), 43u);
    EXPECT_EQ(recorder->senders[0], items[0]);
    EXPECT_NE(toolbar->getButton(12), toolbar->getButton(12));
    EXPECT_EQ(toolbar->getButton(29), nullptr);
    EXPECT_EQ(toolbar->getButton(0), nullptr);
}

TEST_F(ToolBarTest, ShowsTheSetButtonsOnTheNavigationToolbarOrHidesIt) {
    UIDriver driver;
    auto screen = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(screen);
    driver.setRoot(navigation);

    ToolBarPtr toolbar = toolbarFor(recorder, {3, 1, 12});
    toolbar->ShowToolBar(*screen);
    driver.settle();
    driver.window().layoutIfNeeded();
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_EQ(describe(screen->toolbarItems(), *recorder),
              (std::vector<std::string>{"home:", "space", "add:", "space", "remove:", "flexible"}));

    // The buttons stand on the bar left to right, and a tap through hit testing reaches the
    // delegate with the button.
    recorder->heard.clear();
    recorder->senders.clear();
    UIView* add = screen->toolbarItems()[2]->view();
    ASSERT_NE(add, nullptr);
    EXPECT_LT(screen->toolbarItems()[0]->view()->frame().origin.x, add->frame().origin.x);
    EXPECT_LT(add->frame().origin.x, screen->toolbarItems()[4]->view()->frame().origin.x);
    ASSERT_TRUE(driver.tapView(add));
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"add:"});
    EXPECT_EQ(recorder->senders.at(0), screen->toolbarItems()[2]);

    // A changed set shows at the next show; nothing but bit 0 hides the toolbar.
    toolbar->setButtonBits(BitManager::createButtonVector({0}));
    toolbar->ShowToolBar(*screen);
    EXPECT_TRUE(navigation->isToolbarHidden());
    toolbar->setButtonBits(nullptr);
    navigation->setToolbarHidden(false);
    toolbar->ShowToolBar(*screen);
    EXPECT_TRUE(navigation->isToolbarHidden());

    // At the top: the same buttons, marked, then a flexible space; nothing for an empty set.
    toolbarFor(recorder, {3, 1, 12})->showTopBar(*screen);
    const auto& top = screen->navigationItem()->rightBarButtonItems();
    EXPECT_EQ(describe(top, *recorder), (std::vector<std::string>{"home:", "space", "add:", "space", "remove:", "flexible"}));
    for (const UIBarButtonItemPtr& item : top) {
        if (auto button = std::dynamic_pointer_cast<ImageButton>(item)) {
            EXPECT_TRUE(button->topbar());
        }
    }
    toolbarFor(recorder, {0})->showTopBar(*screen);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems().size(), 6u);
}

TEST_F(ToolBarTest, AButtonNeitherKeepsItsDelegateNorSendsWhatItDoesNotAnswer) {
    auto plain = std::make_shared<Object>();
    ToolBarPtr toolbar = toolbarFor(plain, {1});
    ImageButtonPtr add = toolbar->getButton(1);
    add->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);  // not declared: ignored

    ToolBarPtr recording = toolbarFor(recorder, {1});
    ImageButtonPtr button = recording->getButton(1);
    std::weak_ptr<ActionRecorder> gone = recorder;
    recorder.reset();
    EXPECT_TRUE(gone.expired()) << "the toolbar and its buttons do not own the delegate";
    button->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

}  // namespace
