/*
 * Records each step of a scripted run in events, so tests can compare the order in which things
 * happened. The delegate builds the screen and its window at launch; viewDidLoad adds the button,
 * whose tap raises an alert that reports back to the screen. The help action arrives by name
 * through the action table instead.
 */
#include "tests/app/ScriptedScreen.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"

const ActionTable& ScriptedScreen::classActions() {
    static const ActionTable table =
        ActionTable::declare<ScriptedScreen>(Object::classActions()).action("onHelp:", &ScriptedScreen::onHelp);
    return table;
}

void ScriptedScreen::onHelp(const Value&) {
    events.push_back("help");
    UIApplication::sharedApplication().openURL("https://example.org/help");
}

void ScriptedScreen::viewDidLoad() {
    setTitle("Scripted");
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitle("Connect", UIControlStateNormal);
    button->setFrame(CGRectMake(40, 40, 160, 44));
    // shared_from_this needs a shared_ptr owner, which make_shared in the delegate gives. The
    // handler holds the result weakly so the button does not keep its own screen alive.
    std::weak_ptr<UIAlertViewDelegate> self = std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this());
    button->addTarget(
        [this, self](UIControl&) {
            events.push_back("tapped");
            UIAlertView::initWithTitle("Connected", "The bridge answered.", self, "OK")->show();
        },
        UIControlEventTouchUpInside);
    view()->addSubview(button);
}

void ScriptedScreen::alertViewClickedButtonAtIndex(UIAlertView& alert, std::int64_t index) {
    events.push_back("pressed " + alert.buttonTitleAtIndex(index));
}

bool ScriptedDelegate::didFinishLaunchingWithOptions(UIApplication&) {
    screen = std::make_shared<ScriptedScreen>();
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(std::make_shared<UINavigationController>(screen));
    window_->makeKeyAndVisible();
    return true;
}
