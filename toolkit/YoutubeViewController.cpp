/*
 * Turns a video address and a player size into a small HTML page and shows it in a web view of
 * that size. loadView runs setupWebview, which gets the page from playerPage and loads it only if
 * the address passed the scheme check.
 */
#include "toolkit/YoutubeViewController.h"

#include <algorithm>
#include <cctype>

#include "foundation/DeviceHelper.h"
#include "platform/foundation/StringFormat.h"
#include "platform/web/HTMLDocument.h"

namespace {

// One line, as the player expects it; the width and height are written without decimals.
constexpr const char* kPlayerPage =
    "    <html><head>    <style type=\"text/css\">    body {    background-color: transparent;    color: white;    }    "
    "</style>    </head><body style=\"margin:0\">    <iframe width=\"%0.0f\" height=\"%0.0f\" src=\"%@\" frameborder='0' "
    "allowfullscreen></iframe>    </body></html>";

// Compares the text before the first colon without regard to case, so "HTTPS:" passes while an
// address without a colon does not.
bool isWebAddress(const std::string& address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = address.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

}  // namespace

YoutubeViewControllerPtr YoutubeViewController::initWithUrl(std::string url, std::string title, CGSize size) {
    YoutubeViewControllerPtr controller(new YoutubeViewController());
    controller->videoUrl_ = std::move(url);
    controller->setTitle(std::move(title));
    controller->videoSize_ = size;
    return controller;
}

CGSize YoutubeViewController::getHDSize() {
    // A screen 1024 wide gives 964, and 964 / 16 * 9 = 542.25 for the height, which the page
    // writes as 542.
    const float width = float(DeviceHelper::getScreenSize().size.width - 60);
    const float height = float(width / 16.0f) * 9.0f;
    return {double(width), double(height)};
}

std::optional<std::string> YoutubeViewController::playerPage(const std::string& videoUrl, CGSize size) {
    if (!isWebAddress(videoUrl)) return std::nullopt;
    // The arguments must follow the order of the placeholders: width, height, address.
    return stringWithFormat(kPlayerPage, size.width, size.height, HTMLDocument::escaped(videoUrl));
}

void YoutubeViewController::loadView() {
    OrietnationViewController::loadView();
    setupWebview();
}

void YoutubeViewController::setupWebview() {
    webView_ = std::make_shared<WKWebView>(CGRectMake(0, 0, videoSize_.width, videoSize_.height));
    setView(webView_);
    // A refused address leaves an empty web view of the same size.
    if (auto page = playerPage(videoUrl_, videoSize_)) webView_->loadHTMLString(*page, std::nullopt);
}
