/*
 * Wraps a browser as the root of a navigation controller and gives it a Done button that calls
 * back into the browser.
 */
#include "toolkit/ModalWebBrowserController.h"

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationItem.h"

ModalWebBrowserController::ModalWebBrowserController(WebBrowserControllerPtr browser)
    : UINavigationController(browser), webViewController_(std::move(browser)) {}

ModalWebBrowserControllerPtr ModalWebBrowserController::initWithAddress(const std::string& address) {
    return initWithURL(NSURL::URLWithString(address));
}

ModalWebBrowserControllerPtr ModalWebBrowserController::initWithURL(std::optional<NSURL> url) {
    ModalWebBrowserControllerPtr wrapper(new ModalWebBrowserController(WebBrowserController::initWithURL(std::move(url))));
    // Held weakly: the browser owns the button through its navigation item, so a strong capture
    // would keep both alive for good.
    std::weak_ptr<WebBrowserController> browser = wrapper->webViewController_;
    wrapper->webViewController_->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done, [browser](UIBarButtonItem&) {
            if (auto strong = browser.lock()) strong->doneButtonClicked();
        }));
    return wrapper;
}

void ModalWebBrowserController::viewWillAppear(bool animated) {
    UINavigationController::viewWillAppear(animated);
    navigationBar()->setBarTintColor(barsTintColor_);
}
