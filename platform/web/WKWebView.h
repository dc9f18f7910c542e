#pragma once

// A view showing a web page: loaded from text with a base URL, or from a request through the
// URL loading of platform/net, laid out at the view's width and drawn on the display cycle;
// it scrolls, follows tapped links, keeps a back/forward list, and tells its navigation
// delegate of every load on the main queue. Every load finishes on a later turn of the run
// loop, once the page's images have come: those a registered URL protocol answers, and those
// over the network when the page itself came from the network (a page from text, a file or
// a report never reaches the network). Scripts are not run; an <iframe> is a box with its
// address. Images are decoded by ImageDecoder: every format it reads.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/NSURLRequest.h"
#include "platform/ui/UIScrollView.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/UIViewPrintFormatter.h"
#include "platform/web/WKBackForwardList.h"
#include "platform/web/WKNavigationDelegate.h"
#include "platform/web/WKWebViewConfiguration.h"

class WKWebView;
using WKWebViewPtr = std::shared_ptr<WKWebView>;

class WKWebView : public UIView {
public:
    explicit WKWebView(CGRect frame = CGRectZero, WKWebViewConfiguration configuration = {});
    ~WKWebView() override;

    std::string className() const override { return "WKWebView"; }

    const WKWebViewConfiguration& configuration() const { return configuration_; }
    std::weak_ptr<WKNavigationDelegate> navigationDelegate() const { return navigationDelegate_; }
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> delegate) { navigationDelegate_ = std::move(delegate); }

    // The page's URL is the base URL, or "about:blank" without one.
    WKNavigationPtr loadHTMLString(const std::string& html, std::optional<NSURL> baseURL);
    // http and https through URL loading (or a registered URL protocol), file URLs from disk.
    WKNavigationPtr loadRequest(const NSURLRequest& request);
    // Shows the page in place of an address that could not be loaded (an error page): the
    // history holds the address, in the place its failed load would have taken, and showing it
    // again (reload, back, forward) loads the address itself.
    WKNavigationPtr loadAlternateHTMLString(const std::string& html, std::optional<NSURL> baseURL, const NSURL& unreachableURL);
    // The current page again; nullptr when there is none.
    WKNavigationPtr reload();
    // Drops the load in progress; the delegate hears nothing more of it.
    void stopLoading();

    WKNavigationPtr goBack();
    WKNavigationPtr goForward();
    WKNavigationPtr goToBackForwardListItem(const WKBackForwardListItemPtr& item);
    bool canGoBack() const { return backForwardList_.backItem() != nullptr; }
    bool canGoForward() const { return backForwardList_.forwardItem() != nullptr; }
    const WKBackForwardList& backForwardList() const { return backForwardList_; }

    bool isLoading() const { return loading_ != nullptr; }
    // The shown page's title and URL.
    std::string title() const;
    std::optional<NSURL> URL() const;

    UIScrollView* scrollView() const { return scrollView_.get(); }
    // The shown page; nullptr before the first page came.
    const HTMLDocumentPtr& document() const { return document_; }
    // A formatter printing the shown page (see UIPrintPageRenderer).
    UIViewPrintFormatterPtr viewPrintFormatter() const;

    // What a tap at the point (in this view's coordinates) does: follows the link there.
    void tapAt(CGPoint point);

    void layoutSubviews() override;

private:
    struct Load;
    WKNavigationPtr start(std::shared_ptr<Load> load);
    void fetchPage(const std::shared_ptr<Load>& load);
    void commit(const std::shared_ptr<Load>& load, const std::string& html, std::optional<NSURL> baseURL);
    void fetchImages(const std::shared_ptr<Load>& load);
    void imageArrived(const std::shared_ptr<Load>& load, const std::string& url, Bitmap image);
    void finish(const std::shared_ptr<Load>& load);
    void fail(const std::shared_ptr<Load>& load, const NSError& error, bool provisional);
    WKNavigationPtr loadItem(const WKBackForwardListItemPtr& item, WKNavigationType type);
    void showDocument();
    std::weak_ptr<WKWebView> weakSelf();

    WKWebViewConfiguration configuration_;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::shared_ptr<UIScrollView> scrollView_;
    UIViewPtr contentView_;
    HTMLDocumentPtr document_;
    WKBackForwardList backForwardList_;
    std::shared_ptr<Load> loading_;
    // The last load that failed before its page came: an alternate page takes its place.
    std::shared_ptr<Load> failed_;
    std::uint64_t nextNavigation_ = 1;
};
