/*
 * Dresses the mail composer in the application's current theme, setting the bar colours once after
 * the base class has loaded the view, but looking up the status bar style again on each request.
 */
#include "foundation/MailComposeViewController.h"

#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/ui/UINavigationBar.h"

namespace {

// Without a delegate or a look (early start-up, tests) the composer keeps the platform's.
std::shared_ptr<Theme> currentLook() {
    auto delegate = QuorAppDelegate::ApplicationDelegate();
    return delegate ? delegate->currentStyle() : nullptr;
}

}  // namespace

void MailComposeViewController::viewDidLoad() {
    MFMailComposeViewController::viewDidLoad();
    auto theme = currentLook();
    UINavigationBar* bar = navigationBar();
    // A missing theme or bar leaves the composer as the base class set it up.
    if (!theme || !bar) return;
    bar->setTranslucent(false);
    bar->setTintColor(theme->buttonTitleColor());
    bar->setBarTintColor(theme->toolbarColor());
}

UIStatusBarStyle MailComposeViewController::preferredStatusBarStyle() const {
    auto theme = currentLook();
    return theme ? theme->statusBarStyle() : MFMailComposeViewController::preferredStatusBarStyle();
}
