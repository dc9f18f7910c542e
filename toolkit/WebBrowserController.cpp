/*
 * Builds the web view in loadView with this controller as its navigation delegate, then lets the
 * delegate calls keep the screen up to date: a start, finish or failure sets the activity
 * indicator and rebuilds the bar through updateToolbarItems, which reads the web view's own state.
 * The navigation buttons just ask the web view to act, so their results come back along that same
 * path. A failed load is replaced by a page from errorPage. The action sheet is built for one use
 * and dropped after a choice. Delegates and button handlers take the controller through self(), so
 * it has to be owned by a shared_ptr.
 */
#include "toolkit/WebBrowserController.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSAssert.h"
#include "platform/net/NSURLError.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIScreen.h"

namespace {

// Makes a page lay itself out at the width of the device; loadView installs it as a user script.
constexpr const char* kViewportScript =
    "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); meta.setAttribute('content', "
    "'width=device-width'); document.getElementsByTagName('head')[0].appendChild(meta);";

bool isPad() { return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

// The indicator is one flag for the whole application, not a count of loads, so the last call
// decides what is shown.
void setNetworkActivity(bool visible) { UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(visible); }

// The error's description is the one sentence shown: the transfer library's own wording of the
// same failure, kept as the error's reason, would only say it again in other words.
std::string errorPage(const std::string& title, const NSError& error, const std::string& address) {
    // Title, description and address are all escaped before they enter the markup, since the
    // address and error text may contain characters such as "<" or "&".
    std::string page = "<html><head><title>" + HTMLDocument::escaped(title) +
                       "</title></head><body style=\"margin:40px 20px;text-align:center;color:#444\"><h2>" +
                       HTMLDocument::escaped(title) + "</h2><p>" + HTMLDocument::escaped(error.localizedDescription()) + "</p>";
    // A long address may break after each slash, on a phone's narrow page.
    std::string breakable;
    // Escaping comes first and the break marks are added after it, otherwise the marks themselves
    // would be escaped and shown as text. "a/b" becomes "a/<wbr>b".
    for (char c : HTMLDocument::escaped(address)) breakable += c == '/' ? std::string("/<wbr>") : std::string(1, c);
    return page + "<p style=\"color:#888\">" + breakable + "</p></body></html>";
}

}  // namespace

WebBrowserControllerPtr WebBrowserController::initWithAddress(const std::string& address) {
    return initWithURL(NSURL::URLWithString(address));
}

WebBrowserControllerPtr WebBrowserController::initWithURL(std::optional<NSURL> url) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    WebBrowserControllerPtr browser(new WebBrowserController());
    // An empty URL is kept as it is: loadView then makes the web view without loading anything,
    // and showLoadError has no address to fall back on.
    browser->URL_ = std::move(url);
    browser->availableActions_ = kDefaultActions;
    return browser;
}

// The web view is held by shared_ptr and may outlive this controller, so its load is stopped and
// its delegate cleared here. The indicator goes off too, because no delegate call will come to do
// it.
WebBrowserController::~WebBrowserController() {
    if (mainWebView_) mainWebView_->stopLoading();
    setNetworkActivity(false);
    if (mainWebView_) mainWebView_->setNavigationDelegate({});
}

std::string WebBrowserController::localized(const std::string& key) {
    return LocalizedStrings::localizedStringFromTable(key, kStringsTable);
}

void WebBrowserController::setAvailableActions(std::uint64_t actions) {
    availableActions_ = actions;
    // The action button is present only while some action is allowed, so the bar has to be
    // rebuilt. Before the view is loaded nothing is needed: viewDidLoad builds the bar with the
    // value stored here.
    if (isViewLoaded()) updateToolbarItems();
}

// The web view -----------------------------------------------------------------------------------

void WebBrowserController::loadURL(const NSURL& url) {
    // Does nothing until loadView has made the web view. URL_ is left alone, so it stays the
    // address the browser was created with.
    if (mainWebView_) mainWebView_->loadRequest(NSURLRequest(url));
}

void WebBrowserController::loadView() {
    WKWebViewConfiguration configuration;
    // The script runs at the end of the document, when the head element it appends to exists, and
    // in the main frame only.
    configuration.userContentController->addUserScript({kViewportScript, WKUserScriptInjectionTime::AtDocumentEnd, true});
    mainWebView_ = std::make_shared<WKWebView>(UIScreen::mainScreen().bounds(), configuration);
    mainWebView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Set before the first request, so that the start of that load already reaches the delegate
    // methods below.
    mainWebView_->setNavigationDelegate(std::dynamic_pointer_cast<WebBrowserController>(self()));
    if (URL_) loadURL(*URL_);
    setView(mainWebView_);
}

void WebBrowserController::viewDidLoad() {
    OrietnationViewController::viewDidLoad();
    updateToolbarItems();
}

void WebBrowserController::viewWillAppear(bool animated) {
    NSAssert(navigationController(),
             "WebBrowserController needs to be contained in a UINavigationController. If you are presenting WebBrowserController "
             "modally, use ModalWebBrowserController instead.");
    OrietnationViewController::viewWillAppear(animated);
    UINavigationController* navigation = navigationController();
    // Covers the case where the assertion above lets execution go on.
    if (!navigation) return;
    // On a pad the buttons stand in the navigation bar: the bottom bar the screen below showed
    // would stand empty, so it goes while the browser is up and comes back after.
    if (isPad()) {
        // Has to be read before the next line hides the bar, or it would always say hidden. A bar
        // that was showing stores false, and viewWillDisappear passes that false back to show it
        // again.
        toolbarWasHidden_ = navigation->isToolbarHidden();
        navigation->setToolbarHidden(true, animated);
    } else {
        navigation->setToolbarHidden(false, animated);
    }
}

void WebBrowserController::viewWillDisappear(bool animated) {
    OrietnationViewController::viewWillDisappear(animated);
    // On a phone the bottom bar is hidden on leaving, whatever it was before; on a pad it returns
    // to the state saved in viewWillAppear.
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(isPad() ? toolbarWasHidden_ : true, animated);
}

void WebBrowserController::viewDidDisappear(bool animated) {
    OrietnationViewController::viewDidDisappear(animated);
    // The indicator goes off once the browser has left the screen, even if a page is still
    // loading.
    setNetworkActivity(false);
}

std::string WebBrowserController::currentAddress() const {
    // Asks the web view rather than URL_, because following links moves the page away from the
    // address first loaded.
    auto url = mainWebView_ ? mainWebView_->URL() : std::nullopt;
    return url ? url->absoluteString() : "";
}

// Bar items --------------------------------------------------------------------------------------

UIBarButtonItemPtr WebBrowserController::makeItem(UIBarButtonSystemItem system, void (WebBrowserController::*action)()) {
    // The controller keeps the item and the item keeps its handler, so a strong pointer here would
    // form a cycle and neither would be freed. With a weak one, a tap after the controller is gone
    // does nothing.
    std::weak_ptr<WebBrowserController> weak = std::dynamic_pointer_cast<WebBrowserController>(self());
    auto item = UIBarButtonItem::initWithBarButtonSystemItem(system, [weak, action](UIBarButtonItem&) {
        if (auto browser = weak.lock()) (browser.get()->*action)();
    });
    // Without a current style the item keeps its default tint.
    if (auto theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) item->setTintColor(theme->buttonTitleColor());
    return item;
}

UIBarButtonItemPtr WebBrowserController::makeImageItem(const std::string& image, void (WebBrowserController::*action)()) {
    std::weak_ptr<WebBrowserController> weak = std::dynamic_pointer_cast<WebBrowserController>(self());
    // Bar images are masters drawn in the tint, as the platform draws bar button images.
    UIImagePtr master = UIImage::imageNamed(image)->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate);
    // The handler holds the controller weakly for the same reason as in makeItem.
    auto item = UIBarButtonItem::initWithImage(master, UIBarButtonItemStyle::Plain, [weak, action](UIBarButtonItem&) {
        if (auto browser = weak.lock()) (browser.get()->*action)();
    });
    item->setWidth(18);
    if (auto theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) item->setTintColor(theme->buttonTitleColor());
    return item;
}

const UIBarButtonItemPtr& WebBrowserController::backBarButtonItem() {
    if (!backBarButtonItem_) backBarButtonItem_ = makeImageItem("WebBrowserController.bundle/iPhone/back", &WebBrowserController::goBackClicked);
    return backBarButtonItem_;
}

const UIBarButtonItemPtr& WebBrowserController::forwardBarButtonItem() {
    if (!forwardBarButtonItem_)
        forwardBarButtonItem_ = makeImageItem("WebBrowserController.bundle/iPhone/forward", &WebBrowserController::goForwardClicked);
    return forwardBarButtonItem_;
}

const UIBarButtonItemPtr& WebBrowserController::refreshBarButtonItem() {
    if (!refreshBarButtonItem_) refreshBarButtonItem_ = makeItem(UIBarButtonSystemItem::Refresh, &WebBrowserController::reloadClicked);
    return refreshBarButtonItem_;
}

const UIBarButtonItemPtr& WebBrowserController::stopBarButtonItem() {
    if (!stopBarButtonItem_) stopBarButtonItem_ = makeItem(UIBarButtonSystemItem::Stop, &WebBrowserController::stopClicked);
    return stopBarButtonItem_;
}

const UIBarButtonItemPtr& WebBrowserController::actionBarButtonItem() {
    if (!actionBarButtonItem_) actionBarButtonItem_ = makeItem(UIBarButtonSystemItem::Action, &WebBrowserController::actionButtonClicked);
    return actionBarButtonItem_;
}

// Sets the enabled state of the buttons from the web view and lays out the bar anew. The buttons
// are the kept ones, only the spacers are made each time, so it can be called as often as the
// state may have changed.
void WebBrowserController::updateToolbarItems() {
    const bool loading = mainWebView_ && mainWebView_->isLoading();
    backBarButtonItem()->setEnabled(mainWebView_ && mainWebView_->canGoBack());
    forwardBarButtonItem()->setEnabled(mainWebView_ && mainWebView_->canGoForward());
    // The action button waits for the load to end, since its sheet works on the current address.
    actionBarButtonItem()->setEnabled(!loading);
    // Stop and refresh share one place in the bar: stop while a page is loading, refresh
    // otherwise.
    const UIBarButtonItemPtr& reloadOrStop = loading ? stopBarButtonItem() : refreshBarButtonItem();

    auto fixed = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, {});
    fixed->setWidth(5);
    auto flexible = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {});
    const UIBarButtonItemPtr& back = backBarButtonItem();
    const UIBarButtonItemPtr& forward = forwardBarButtonItem();
    const UIBarButtonItemPtr& action = actionBarButtonItem();

    if (isPad()) {
        // The bar places the first item at its right edge.
        std::vector<UIBarButtonItemPtr> items =
            availableActions_ != 0
                ? std::vector<UIBarButtonItemPtr>{fixed, action, fixed, forward, flexible, back, flexible, reloadOrStop, flexible}
                : std::vector<UIBarButtonItemPtr>{fixed, forward, fixed, back, flexible, reloadOrStop, flexible};
        navigationItem()->setRightBarButtonItems(std::move(items));
        // A pad leaves the toolbar items unset, as viewWillAppear hides the bottom bar there.
        return;
    }
    // Written from left to right. Without the action button the narrow outer spacers become
    // flexible ones, so the three remaining buttons spread evenly.
    std::vector<UIBarButtonItemPtr> items =
        availableActions_ != 0
            ? std::vector<UIBarButtonItemPtr>{fixed, back, flexible, forward, flexible, reloadOrStop, flexible, action, fixed}
            : std::vector<UIBarButtonItemPtr>{flexible, back, flexible, forward, flexible, reloadOrStop, flexible};
    setToolbarItems(std::move(items));
}

void WebBrowserController::goBackClicked() {
    if (mainWebView_) mainWebView_->goBack();
}

void WebBrowserController::goForwardClicked() {
    if (mainWebView_) mainWebView_->goForward();
}

void WebBrowserController::reloadClicked() {
    if (mainWebView_) mainWebView_->reload();
}

void WebBrowserController::stopClicked() {
    if (mainWebView_) mainWebView_->stopLoading();
    // Updates the bar at once instead of relying on a delegate call to follow the stop.
    updateToolbarItems();
}

void WebBrowserController::doneButtonClicked() {
    // The browser is the root of the presented wrapper: the wrapper goes.
    UIViewController* presented = this;
    // A browser with a presenting controller of its own dismisses itself; otherwise the navigation
    // controller around it is asked, if there is one.
    if (!presentingViewController() && navigationController()) presented = navigationController();
    presented->dismissViewControllerAnimated(true);
}

// Navigation -------------------------------------------------------------------------------------

void WebBrowserController::webViewDidStartProvisionalNavigation(WKWebView&, const WKNavigationPtr&) {
    setNetworkActivity(true);
    updateToolbarItems();
}

void WebBrowserController::webViewDidFinishNavigation(WKWebView& webView, const WKNavigationPtr&) {
    setNetworkActivity(false);
    // The title is taken at the end of the load, replacing that of the page before or of an error.
    navigationItem()->setTitle(webView.title());
    updateToolbarItems();
}

// Called when a load fails after its content began to arrive; the provisional variant below covers
// failures before that. Both end in the same steps.
void WebBrowserController::webViewDidFailNavigation(WKWebView& webView, const WKNavigationPtr&, const NSError& error) {
    setNetworkActivity(false);
    showLoadError(webView, error);
    // Comes after showLoadError, which may start loading the error page, so that the buttons are
    // set from the state it leaves behind.
    updateToolbarItems();
}

void WebBrowserController::webViewDidFailProvisionalNavigation(WKWebView& webView, const WKNavigationPtr&, const NSError& error) {
    setNetworkActivity(false);
    showLoadError(webView, error);
    updateToolbarItems();
}

// A page that cannot be loaded (no site, an unreachable one) says why in its place, under a
// title of its own, rather than leaving a blank page; reloading tries the address again.
void WebBrowserController::showLoadError(WKWebView& webView, const NSError& error) {
    // A cancelled load is no failure to report: stopping a page or starting another one over it
    // ends this way, and an error page would wipe out what the user wanted to see.
    if (error.domain() == NSURLErrorDomain && error.code() == NSURLErrorCancelled) return;
    const Value failing = error.userInfo().get(NSURLErrorFailingURLStringErrorKey);
    // Prefers the address that failed, which may be a link followed later, over the one the
    // browser started with. If the error carries no such text, URL_ is used.
    std::optional<NSURL> address = failing.isString() ? NSURL::URLWithString(failing.stringValue()) : URL_;
    if (!address) return;
    const std::string title = localized("Cannot Open Page");
    navigationItem()->setTitle(title);
    // Passing the failed address along with the page makes it the web view's address, so a reload
    // goes there and not to the error text.
    webView.loadAlternateHTMLString(errorPage(title, error, address->absoluteString()), std::nullopt, *address);
}

// The action sheet -------------------------------------------------------------------------------

bool WebBrowserController::canOpenChrome() { return UIApplication::sharedApplication().canOpenURL("googlechrome://"); }

const UIActionSheetPtr& WebBrowserController::pageActionSheet() {
    // The kept sheet is returned with the title and entries it was built with; a new one is made
    // only after actionSheetClickedButtonAtIndex has dropped it.
    if (pageActionSheet_) return pageActionSheet_;
    pageActionSheet_ = UIActionSheet::initWithTitle(currentAddress(), std::dynamic_pointer_cast<WebBrowserController>(self()),
                                                    std::nullopt, std::nullopt);
    if (availableActions_ & CopyLink) pageActionSheet_->addButtonWithTitle(localized("Copy Link"));
    if (availableActions_ & OpenInSafari) pageActionSheet_->addButtonWithTitle(localized("Open in Safari"));
    if (canOpenChrome() && (availableActions_ & OpenInChrome)) pageActionSheet_->addButtonWithTitle(localized("Open in Chrome"));
    if (MFMailComposeViewController::canSendMail() && (availableActions_ & MailLink))
        pageActionSheet_->addButtonWithTitle(localized("Mail Link to this Page"));
    pageActionSheet_->addButtonWithTitle(localized("Cancel"));
    // Cancel is added last, so its index is the count less one. With only Safari and mail offered
    // they are 0 and 1, and cancel is 2.
    pageActionSheet_->setCancelButtonIndex(pageActionSheet_->numberOfButtons() - 1);
    return pageActionSheet_;
}

void WebBrowserController::actionButtonClicked() {
    // A second tap while the sheet is open must not show it again.
    if (pageActionSheet_ && pageActionSheet_->isVisible()) return;
    const UIActionSheetPtr& sheet = pageActionSheet();
    // A pad anchors the sheet to the action button, a phone to the toolbar; with no navigation
    // controller it is shown in the view itself.
    if (isPad()) sheet->showFromBarButtonItem(actionBarButtonItem().get(), true);
    else if (UINavigationController* navigation = navigationController()) sheet->showFromToolbar(navigation->toolbar());
    else sheet->showInView(view());
}

void WebBrowserController::actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, std::int64_t buttonIndex) {
    // Holds the controller until the method ends, whatever the calls below release.
    auto keep = self();
    // Entries are told apart by title, not by index, because the positions shift with the allowed
    // actions and the device. The titles compared here must therefore stay the same keys that
    // pageActionSheet uses.
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    const std::string address = currentAddress();
    UIApplication& application = UIApplication::sharedApplication();
    if (title == localized("Open in Safari")) {
        if (!address.empty()) application.openURL(address);
    } else if (title == localized("Open in Chrome")) {
        // Only the scheme changes: "googlechrome" for http, "googlechromes" for https.
        auto url = NSURL::URLWithString(address);
        const std::string scheme = url ? url->scheme() : "";
        const std::string chrome = scheme == "http" ? "googlechrome" : scheme == "https" ? "googlechromes" : "";
        // Keeps everything from the first colon on. For an "https" address the colon is at 5, so
        // "googlechromes" takes the place of the first five characters. With any other scheme
        // nothing is opened.
        if (!chrome.empty()) application.openURL(chrome + address.substr(address.find(':')));
    } else if (title == localized("Copy Link")) {
        UIPasteboard::generalPasteboard().setString(address);
    } else if (title == localized("Mail Link to this Page")) {
        auto mail = std::make_shared<MFMailComposeViewController>();
        // Needed for the composer to be closed: mailComposeControllerDidFinishWithResult does
        // that.
        mail->setMailComposeDelegate(std::dynamic_pointer_cast<WebBrowserController>(self()));
        mail->setSubject(mainWebView_ ? mainWebView_->title() : "");
        // The false marks the body as plain text, so the address is not read as HTML.
        mail->setMessageBody(address, false);
        mail->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
        presentViewController(mail, true);
    }
    // The next tap builds a sheet with the then current address.
    pageActionSheet_.reset();
}

void WebBrowserController::mailComposeControllerDidFinishWithResult(MFMailComposeViewController&, MFMailComposeResult,
                                                                     const std::optional<NSError>&) {
    // Closes the composer whatever the outcome: sent, saved, cancelled or failed.
    dismissViewControllerAnimated(true);
}
