#pragma once

// One web page by address in a plain web view, without the toolbar. An address that is not a
// URL leaves the view empty.
//
// Main thread only.

#include <memory>
#include <string>

#include "foundation/OrietnationViewController.h"
#include "platform/web/WKWebView.h"

class WebViewController;
using WebViewControllerPtr = std::shared_ptr<WebViewController>;

class WebViewController : public OrietnationViewController {
public:
    static WebViewControllerPtr initWithWebUrl(std::string webUrl, std::string title);

    std::string className() const override { return "WebViewController"; }

    const std::string& webUrl() const { return webUrl_; }
    WKWebView* webView() const { return webView_.get(); }

    void loadView() override;
    void setupView();
    void viewDidLoad() override;

private:
    WebViewController() = default;

    std::string webUrl_;
    std::shared_ptr<WKWebView> webView_;
};
