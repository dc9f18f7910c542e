#pragma once

// A small web browser screen: it loads one address, goes back, forward, reloads or stops,
// takes the page's title as its own, and offers a sheet to copy the link, open the page in
// Safari or Chrome, or mail the link. It lives in a navigation controller: on a pad its
// buttons stand at the right of the navigation bar, on a phone in the bottom toolbar.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/OrietnationViewController.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/web/WKWebView.h"

class WebBrowserController;
using WebBrowserControllerPtr = std::shared_ptr<WebBrowserController>;

class WebBrowserController : public OrietnationViewController,
                             public WKNavigationDelegate,
                             public UIActionSheetDelegate,
                             public MFMailComposeViewControllerDelegate {
public:
    // The entries the action sheet may offer (availableActions bits).
    enum AvailableAction : std::uint64_t {
        OpenInSafari = 1,
        MailLink = 2,  // when the device can send mail
        CopyLink = 4,
        OpenInChrome = 8,  // when "googlechrome://" can be opened
    };
    static constexpr std::uint64_t kDefaultActions = OpenInSafari | MailLink | OpenInChrome;
    static constexpr const char* kStringsTable = "WebBrowserController";

    // An address that is not a URL loads nothing.
    static WebBrowserControllerPtr initWithAddress(const std::string& address);
    static WebBrowserControllerPtr initWithURL(std::optional<NSURL> url);
    ~WebBrowserController() override;

    std::string className() const override { return "WebBrowserController"; }

    const std::optional<NSURL>& URL() const { return URL_; }
    std::uint64_t availableActions() const { return availableActions_; }
    void setAvailableActions(std::uint64_t actions);
    WKWebView* mainWebView() const { return mainWebView_.get(); }

    // Made on first use, then kept.
    const UIBarButtonItemPtr& backBarButtonItem();
    const UIBarButtonItemPtr& forwardBarButtonItem();
    const UIBarButtonItemPtr& refreshBarButtonItem();
    const UIBarButtonItemPtr& stopBarButtonItem();
    const UIBarButtonItemPtr& actionBarButtonItem();
    // Built on first use after the last one was used.
    const UIActionSheetPtr& pageActionSheet();

    void loadURL(const NSURL& url);
    void loadView() override;
    void viewDidLoad() override;
    // A browser outside a navigation controller fails an assertion.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void updateToolbarItems();
    void goBackClicked();
    void goForwardClicked();
    void reloadClicked();
    void stopClicked();
    void actionButtonClicked();
    void doneButtonClicked();

    void webViewDidStartProvisionalNavigation(WKWebView& webView, const WKNavigationPtr& navigation) override;
    void webViewDidFinishNavigation(WKWebView& webView, const WKNavigationPtr& navigation) override;
    void webViewDidFailNavigation(WKWebView& webView, const WKNavigationPtr& navigation, const NSError& error) override;
    void webViewDidFailProvisionalNavigation(WKWebView& webView, const WKNavigationPtr& navigation, const NSError& error) override;
    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, std::int64_t buttonIndex) override;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult result,
                                                  const std::optional<NSError>& error) override;

    // A title of the strings table.
    static std::string localized(const std::string& key);

private:
    WebBrowserController() = default;
    UIBarButtonItemPtr makeItem(UIBarButtonSystemItem system, void (WebBrowserController::*action)());
    UIBarButtonItemPtr makeImageItem(const std::string& image, void (WebBrowserController::*action)());
    // The web view's current address, as text; "" before a page.
    std::string currentAddress() const;
    void showLoadError(WKWebView& webView, const NSError& error);
    static bool canOpenChrome();

    std::optional<NSURL> URL_;
    std::uint64_t availableActions_ = kDefaultActions;
    std::shared_ptr<WKWebView> mainWebView_;
    UIBarButtonItemPtr backBarButtonItem_;
    UIBarButtonItemPtr forwardBarButtonItem_;
    UIBarButtonItemPtr refreshBarButtonItem_;
    UIBarButtonItemPtr stopBarButtonItem_;
    UIBarButtonItemPtr actionBarButtonItem_;
    UIActionSheetPtr pageActionSheet_;
    // On a pad: whether the navigation controller's bottom bar was hidden before the browser came.
    bool toolbarWasHidden_ = true;
};
