/*
 * Keeps the address and title given at creation and requests nothing until loadView calls
 * setupView, which makes the web view, starts the load and installs it as the controller's view.
 */
#include "toolkit/WebViewController.h"

#include "platform/ui/UINavigationController.h"

WebViewControllerPtr WebViewController::initWithWebUrl(std::string webUrl, std::string title) {
    WebViewControllerPtr controller(new WebViewController());
    controller->webUrl_ = std::move(webUrl);
    controller->setTitle(std::move(title));
    return controller;
}

void WebViewController::loadView() {
    OrietnationViewController::loadView();
    setupView();
}

void WebViewController::setupView() {
    webView_ = std::make_shared<WKWebView>();
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (auto url = NSURL::URLWithString(webUrl_)) webView_->loadRequest(NSURLRequest(*url));
    setView(webView_);
}

void WebViewController::viewDidLoad() {
    OrietnationViewController::viewDidLoad();
    // Does nothing outside a navigation controller; inside one, the bar is not brought back here.
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(true);
}
