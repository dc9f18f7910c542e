#pragma once

// Plays one online video: a web view the size of the player whose page holds a single
// embedded player frame of that size, with no margin and a transparent background, so that
// only the player shows in the popover that holds it. Only http and https addresses are
// played; the address is written into the page as an attribute value, never as markup.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "foundation/OrietnationViewController.h"
#include "platform/web/WKWebView.h"

class YoutubeViewController;
using YoutubeViewControllerPtr = std::shared_ptr<YoutubeViewController>;

class YoutubeViewController : public OrietnationViewController {
public:
    static YoutubeViewControllerPtr initWithUrl(std::string url, std::string title, CGSize size);

    std::string className() const override { return "YoutubeViewController"; }

    const std::string& videoUrl() const { return videoUrl_; }
    CGSize videoSize() const { return videoSize_; }
    WKWebView* webView() const { return webView_.get(); }

    // A 16:9 player 30 points narrower than the screen on each side.
    static CGSize getHDSize();
    // The player page for the address and size; nothing for an address that is not http or https.
    static std::optional<std::string> playerPage(const std::string& videoUrl, CGSize size);

    void loadView() override;
    void setupWebview();

private:
    YoutubeViewController() = default;

    std::string videoUrl_;
    CGSize videoSize_;
    std::shared_ptr<WKWebView> webView_;
};
