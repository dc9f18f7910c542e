#pragma once

// What a web view tells its navigation delegate, always on the main queue, for each load
// (a navigation): it started, its page came (committed), it finished, or it failed before
// (provisional) or after its page came. A link tap first asks whether to follow it.

#include <cstdint>
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/net/NSURLRequest.h"

class WKWebView;

// One load, told apart by its identifier.
class WKNavigation {
public:
    explicit WKNavigation(std::uint64_t identifier) : identifier_(identifier) {}
    std::uint64_t identifier() const { return identifier_; }

private:
    std::uint64_t identifier_;
};
using WKNavigationPtr = std::shared_ptr<WKNavigation>;

enum class WKNavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other = -1 };
enum class WKNavigationActionPolicy { Cancel, Allow };

struct WKNavigationAction {
    NSURLRequest request;
    WKNavigationType navigationType = WKNavigationType::Other;
};

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
    // Asked before a link tap loads its page.
    virtual WKNavigationActionPolicy webViewDecidePolicyForNavigationAction(WKWebView& webView,
                                                                            const WKNavigationAction& action) {
        return WKNavigationActionPolicy::Allow;
    }
    virtual void webViewDidStartProvisionalNavigation(WKWebView& webView, const WKNavigationPtr& navigation) {}
    virtual void webViewDidCommitNavigation(WKWebView& webView, const WKNavigationPtr& navigation) {}
    virtual void webViewDidFinishNavigation(WKWebView& webView, const WKNavigationPtr& navigation) {}
    virtual void webViewDidFailNavigation(WKWebView& webView, const WKNavigationPtr& navigation, const NSError& error) {}
    virtual void webViewDidFailProvisionalNavigation(WKWebView& webView, const WKNavigationPtr& navigation,
                                                     const NSError& error) {}
};
