/*
 * Prepares a title, a toolbar and its data controller once on loading, then shows the toolbar and
 * applies the theme at each appearance. viewWillAppear() uses the toolbar without a null test, so
 * viewDidLoad() must have run first.
 */
#include "app/FirstScreenStandIn.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UINavigationController.h"
#include "screens/ScreenConstants.h"

void FirstScreenStandIn::viewDidLoad() {
    UIViewController::viewDidLoad();
    screen_ = QuorAppDelegate::ApplicationDelegate()->GetScreen(SCREEN_BRIDGE, nullptr);
    dataController_ = std::make_shared<BaseDataController>();
    dataController_->setViewController(self());
    toolBar_ = ToolBar::initWithDelgate(dataController_);
    // Without a screen description the title falls back to the application's display name and no
    // button bits are set.
    if (screen_) {
        setTitle(screen_->title);
        toolBar_->setButtonBits(screen_->buttonBits);
    } else {
        setTitle(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
    }
}

void FirstScreenStandIn::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    toolBar_->ShowToolBar(*this);
    // Asked for at each appearance, so a theme changed while another screen was on top is picked
    // up on return.
    if (auto style = QuorAppDelegate::ApplicationDelegate()->currentStyle()) style->applyStyle(*this);
}
