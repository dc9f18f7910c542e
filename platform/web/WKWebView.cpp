/*
 * Loads a page from text, a file or the network, shows it in a scroll view and tells the
 * navigation delegate of each step. The ways to load fill in a Load and hand it to start, which
 * queues it on the main queue; it then goes to commit, directly or through fetchPage, and on to
 * fetchImages and finish, or ends in fail. The load in progress is in loading_, and queued work
 * compares its own load with that, so a newer load or a stop makes the older one drop out. A page
 * enters the history when it is committed, not when its load starts.
 */
#include "platform/web/WKWebView.h"
#include "platform/foundation/ASCIICase.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/UTF8.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLProtocol.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIGraphics.h"

namespace {

constexpr double kImageTimeout = 30;
constexpr const char* kBlankURL = "about:blank";

// Draws the part of the page it is asked to show: the context's clip says which part.
class WebContentView final : public UIView {
public:
    std::string className() const override { return "WKContentView"; }
    HTMLDocumentPtr document;

    void drawRect(CGRect rect) override {
        CGContext* context = UIGraphicsGetCurrentContext();
        if (!context || !document) return;
        double x0, y0, x1, y1;
        // The extents are in the context's current coordinates, as rect is, so the overlap is the
        // part of the page to redraw.
        cairo_clip_extents(context->cairo(), &x0, &y0, &x1, &y1);
        CGRect band = CGRectIntersection(rect, CGRectMake(x0, y0, x1 - x0, y1 - y0));
        if (CGRectIsEmpty(band)) return;
        // The same origin for source and target keeps the page at its own coordinates; scrolling
        // is left to the enclosing view.
        document->draw(*context, band, band.origin);
    }
};

// Bytes as text: in the charset named, else UTF-8 when they are, else Latin-1.
std::string textOf(const Bytes& bytes, const std::optional<std::string>& charset) {
    // An unknown charset name, or bytes that do not decode in it, falls through to the guesses
    // below.
    if (charset)
        if (auto encoding = NSStringEncodingFromIANACharSetName(*charset))
            if (auto text = stringFromBytes(bytes, *encoding)) return *text;
    if (isValidUTF8(bytes)) return std::string(bytes.begin(), bytes.end());
    // A lone byte 0xE9, for example, is not valid UTF-8 and becomes "é" here.
    return stringFromBytes(bytes, NSISOLatin1StringEncoding).value_or("");
}

}  // namespace

// One load's state, shared by the queued block and the network callbacks, so it lives on after
// loading_ lets go of it. Either html or request is set: html is committed at once, a request goes
// through fetchPage.
struct WKWebView::Load {
    WKNavigationPtr navigation;
    WKNavigationType type = WKNavigationType::Other;
    NSURL url = *NSURL::URLWithString(kBlankURL);
    std::optional<NSURLRequest> request;  // none: from text
    std::optional<std::string> html;
    std::optional<NSURL> baseURL;
    WKBackForwardListItemPtr item;  // the page of the list it shows again, else a new one
    bool alternate = false;         // html shown for url, which the history keeps to load again
    HTMLDocumentPtr document;
    // Image requests still unanswered; the load finishes when this gets to 0.
    int pendingImages = 0;
};

WKWebView::WKWebView(CGRect frame, WKWebViewConfiguration configuration)
    : UIView(frame), configuration_(std::move(configuration)), scrollView_(std::make_shared<UIScrollView>(bounds())),
      contentView_(std::make_shared<WebContentView>()) {
    setBackgroundColor(UIColor::whiteColor());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView_->setBackgroundColor(UIColor::whiteColor());
    scrollView_->addSubview(contentView_);
    addSubview(scrollView_);
    // A plain pointer, as a shared one held by the view's own recognizer would keep the view
    // alive.
    UIView* content = contentView_.get();
    auto tap = std::make_shared<UITapGestureRecognizer>([this, content](UIGestureRecognizer& recognizer) {
        if (recognizer.state() != UIGestureRecognizerState::Recognized) return;
        tapAt(content->convertPointToView(recognizer.locationInView(content), this));
    });
    contentView_->addGestureRecognizer(tap);
}

WKWebView::~WKWebView() { loading_ = nullptr; }

// Queued blocks and network callbacks hold this, so a pending load does not keep the view alive.
std::weak_ptr<WKWebView> WKWebView::weakSelf() { return std::static_pointer_cast<WKWebView>(self()); }

std::string WKWebView::title() const { return document_ ? document_->title() : ""; }

// This is the address of the history's current item, so it changes when a page is committed and
// stays as it was while a load is pending or after it fails.
std::optional<NSURL> WKWebView::URL() const {
    if (auto item = backForwardList_.currentItem()) return item->URL();
    return std::nullopt;
}

// Loads ---------------------------------------------------------------------------------------

WKNavigationPtr WKWebView::loadHTMLString(const std::string& html, std::optional<NSURL> baseURL) {
    auto load = std::make_shared<Load>();
    load->html = html;
    load->baseURL = baseURL;
    // Without a base the load keeps the blank address, which loadItem later recognizes.
    if (baseURL) load->url = *baseURL;
    return start(load);
}

WKNavigationPtr WKWebView::loadRequest(const NSURLRequest& request) {
    auto load = std::make_shared<Load>();
    load->request = request;
    load->url = request.URL();
    return start(load);
}

WKNavigationPtr WKWebView::loadAlternateHTMLString(const std::string& html, std::optional<NSURL> baseURL,
                                                   const NSURL& unreachableURL) {
    auto load = std::make_shared<Load>();
    load->html = html;
    load->baseURL = std::move(baseURL);
    load->url = unreachableURL;
    load->alternate = true;
    // The exchange forgets the failed load whether or not the addresses match, so one failure is
    // answered at most once. On a match the page takes over the failed load's place: after a
    // failed step back, commit moves to that older item instead of pushing a new one and dropping
    // the pages ahead.
    if (auto failed = std::exchange(failed_, nullptr); failed && failed->url.absoluteString() == unreachableURL.absoluteString()) {
        load->type = failed->type;
        load->item = failed->item;
    }
    return start(load);
}

WKNavigationPtr WKWebView::reload() {
    auto item = backForwardList_.currentItem();
    // Null until a first page has been committed.
    return item ? loadItem(item, WKNavigationType::Reload) : nullptr;
}

WKNavigationPtr WKWebView::goBack() { return goToBackForwardListItem(backForwardList_.backItem()); }

WKNavigationPtr WKWebView::goForward() { return goToBackForwardListItem(backForwardList_.forwardItem()); }

WKNavigationPtr WKWebView::goToBackForwardListItem(const WKBackForwardListItemPtr& item) {
    return item ? loadItem(item, WKNavigationType::BackForward) : nullptr;
}

WKNavigationPtr WKWebView::loadItem(const WKBackForwardListItemPtr& item, WKNavigationType type) {
    auto load = std::make_shared<Load>();
    load->type = type;
    load->item = item;
    load->url = item->URL();
    if (item->html_) {
        load->html = item->html_;
        // A blank address stands for text loaded without a base, so the base stays unset as it was
        // the first time.
        if (item->URL().absoluteString() != kBlankURL) load->baseURL = item->URL();
    } else {
        // The item keeps an address but no request, so the page is fetched again with a new
        // request made from the address alone.
        load->request = NSURLRequest(item->URL());
    }
    return start(load);
}

// Requests already sent are not cancelled; their callbacks find that the load is no longer
// current. The delegate is not told.
void WKWebView::stopLoading() { loading_ = nullptr; }

WKNavigationPtr WKWebView::start(std::shared_ptr<Load> load) {
    load->navigation = std::make_shared<WKNavigation>(nextNavigation_++);
    loading_ = load;
    // Even text is queued, so a caller on the main queue has the navigation in hand before the
    // delegate hears of it.
    DispatchQueue::main()->asyncFor(weakSelf(), [load](WKWebView& self) {
        if (self.loading_ != load) return;
        if (auto delegate = self.navigationDelegate_.lock())
            delegate->webViewDidStartProvisionalNavigation(self, load->navigation);
        // The delegate may have stopped the load or begun another in the call above.
        if (self.loading_ != load) return;
        if (load->html) self.commit(load, *load->html, load->baseURL);
        else self.fetchPage(load);
    });
    return load->navigation;
}

void WKWebView::fetchPage(const std::shared_ptr<Load>& load) {
    const NSURL url = load->request->URL();
    if (url.isFileURL()) {
        auto path = url.filePath();
        std::ifstream file(path.value_or(""), std::ios::binary);
        if (!path || !file) {
            fail(load, NSURLErrorWithCode(NSURLErrorFileDoesNotExist, url.absoluteString(), "The file does not exist."), true);
            return;
        }
        Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Files of other kinds are shown as preformatted text, escaped so that a "<" in them
        // appears as written.
        const std::string extension = lowercased(url.pathExtension());
        if (extension == "html" || extension == "htm") commit(load, textOf(bytes, std::nullopt), url);
        else commit(load, "<pre>" + HTMLDocument::escaped(textOf(bytes, std::nullopt)) + "</pre>", url);
        return;
    }
    NSURLConnection::sendAsynchronousRequest(
        *load->request, DispatchQueue::main(),
        [weak = weakSelf(), load](const NSURLResponsePtr& response, const Bytes& data, const std::optional<NSError>& error) {
            auto self = weak.lock();
            // The view may be gone, or may have moved on to another load, by the time the answer
            // comes.
            if (!self || self->loading_ != load) return;
            if (error || !response) {
                self->fail(load, error.value_or(NSURLErrorWithCode(NSURLErrorBadServerResponse, load->url.absoluteString())), true);
                return;
            }
            // After a redirect this is the final address, which then serves as the history's
            // address and as the base for relative links.
            load->url = response->URL();
            const std::string type = response->MIMEType().value_or("text/html");
            if (type.rfind("image/", 0) == 0) {
                // An image is shown through a small page made around it. The bytes just received
                // are not passed on; fetchImages requests the address again.
                const std::string page = "<html><body style=\"margin:0\"><img src=\"" + HTMLDocument::escaped(load->url.absoluteString()) +
                                         "\"></body></html>";
                self->commit(load, page, load->url);
                return;
            }
            const std::string text = textOf(data, response->textEncodingName());
            self->commit(load, type == "text/plain" ? "<pre>" + HTMLDocument::escaped(text) + "</pre>" : text, load->url);
        });
}

void WKWebView::commit(const std::shared_ptr<Load>& load, const std::string& html, std::optional<NSURL> baseURL) {
    load->document = std::make_shared<HTMLDocument>(html, baseURL);
    document_ = load->document;
    static_cast<WebContentView*>(contentView_.get())->document = document_;
    // A page shown again only moves the position, so the pages ahead of it stay; a new page is
    // pushed and drops them.
    if (load->item) {
        backForwardList_.moveTo(load->item);
    } else {
        // The text is kept only when the address could not bring the page back. An alternate page
        // leaves its text out, so that a reload tries the address it stood in for.
        const bool fromText = !load->request && !load->alternate;
        load->item = std::make_shared<WKBackForwardListItem>(load->url, fromText ? load->html : std::nullopt);
        backForwardList_.push(load->item);
    }
    scrollView_->setContentOffset(CGPointZero);
    showDocument();
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidCommitNavigation(*this, load->navigation);
    // The delegate may have started another load or stopped this one, and then its images are not
    // requested.
    if (loading_ != load) return;
    fetchImages(load);
}

void WKWebView::fetchImages(const std::shared_ptr<Load>& load) {
    // Only a page that came from the network may reach it again.
    const std::string pageScheme = load->url.scheme();
    // Both tests are needed: a file's page has a request but no network scheme, and text with an
    // http base has the scheme but no request.
    const bool fromNetwork = load->request && (pageScheme == "http" || pageScheme == "https");
    std::vector<NSURLRequest> requests;
    for (const std::string& address : load->document->imageURLs()) {
        if (load->document->hasImage(address)) continue;
        auto url = NSURL::URLWithString(address);
        std::optional<NSURLRequest> request;
        if (url) request = NSURLRequest(*url, kImageTimeout);
        const bool network = url && (url->scheme() == "http" || url->scheme() == "https");
        // A request that a registered protocol class takes is let through for any page. An image
        // that may not be fetched gets an empty bitmap now and is not counted as pending.
        if (request && (NSURLProtocol::classForRequest(*request) || (network && fromNetwork))) requests.push_back(*request);
        else load->document->setImage(address, Bitmap());
    }
    // Set before the first request goes out, so that no answer can bring the count to 0 while
    // others are still to be sent.
    load->pendingImages = int(requests.size());
    // With nothing to wait for, no callback would come to finish the load.
    if (requests.empty()) {
        finish(load);
        return;
    }
    for (const NSURLRequest& request : requests) {
        NSURLConnection::sendAsynchronousRequest(
            request, DispatchQueue::main(),
            [weak = weakSelf(), load, address = request.URL().absoluteString()](const NSURLResponsePtr& response, const Bytes& data,
                                                                                 const std::optional<NSError>& error) {
                auto self = weak.lock();
                // The current load is not compared here, as imageArrived still has a use for
                // images of a stopped one.
                if (!self) return;
                auto http = std::dynamic_pointer_cast<const NSHTTPURLResponse>(response);
                // Answers that are not HTTP have no status to check. A failed image goes on as an
                // empty bitmap, so it still counts down and cannot hold up the finish.
                const bool usable = !error && !data.empty() && (!http || http->statusCode() < 400);
                Bitmap image = usable ? ImageDecoder::decode(data).value_or(Bitmap()) : Bitmap();
                self->imageArrived(load, address, std::move(image));
            });
    }
}

void WKWebView::imageArrived(const std::shared_ptr<Load>& load, const std::string& url, Bitmap image) {
    load->document->setImage(url, std::move(image));
    if (loading_ != load) {
        // A stopped load's page may still be the one shown.
        if (document_ == load->document) showDocument();
        return;
    }
    // Answers may come in any order; the page is laid out again once, in finish, not for each
    // image.
    if (--load->pendingImages == 0) finish(load);
}

void WKWebView::finish(const std::shared_ptr<Load>& load) {
    // Cleared before the delegate is called, so a load it starts from there is not wiped out.
    loading_ = nullptr;
    load->item->title_ = load->document->title();
    // Lays the page out again now that its images are in.
    showDocument();
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidFinishNavigation(*this, load->navigation);
}

void WKWebView::fail(const std::shared_ptr<Load>& load, const NSError& error, bool provisional) {
    loading_ = nullptr;
    // Kept for loadAlternateHTMLString, which a delegate may call in answer to the failure below.
    // The history and the page shown are left as they were.
    if (provisional) failed_ = load;
    auto delegate = navigationDelegate_.lock();
    if (!delegate) return;
    if (provisional) delegate->webViewDidFailProvisionalNavigation(*this, load->navigation, error);
    else delegate->webViewDidFailNavigation(*this, load->navigation, error);
}

// Showing and tapping -------------------------------------------------------------------------

void WKWebView::showDocument() {
    const CGRect shown = bounds();
    scrollView_->setFrame(shown);
    // Without a width there is nothing to lay out for; layoutSubviews calls this again.
    if (!document_ || shown.size.width <= 0) return;
    const CGSize size = document_->layout(shown.size.width, shown.size.height);
    // A page 300 high in a view 600 high gets a content view of 600, so its background and taps
    // reach the bottom, while the scrollable size stays 300.
    contentView_->setFrame(CGRectMake(0, 0, size.width, std::max(size.height, shown.size.height)));
    scrollView_->setContentSize(size);
    contentView_->setNeedsDisplay();
}

void WKWebView::layoutSubviews() { showDocument(); }

void WKWebView::tapAt(CGPoint point) {
    if (!document_) return;
    const CGPoint inPage = convertPointToView(point, contentView_.get());
    auto link = document_->linkAt(inPage);
    // Script links are dropped in any letter case, before the delegate is asked.
    if (!link || lowercased(*link).rfind("javascript:", 0) == 0) return;
    auto url = NSURL::URLWithString(*link);
    if (!url) return;
    WKNavigationAction action{NSURLRequest(*url), WKNavigationType::LinkActivated};
    // Without a delegate the link is followed.
    if (auto delegate = navigationDelegate_.lock())
        if (delegate->webViewDecidePolicyForNavigationAction(*this, action) == WKNavigationActionPolicy::Cancel) return;
    // No history item is set, so the commit pushes a new one and drops the pages ahead.
    auto load = std::make_shared<Load>();
    load->type = WKNavigationType::LinkActivated;
    load->request = action.request;
    load->url = *url;
    start(load);
}

UIViewPrintFormatterPtr WKWebView::viewPrintFormatter() const {
    // Shares the document shown now; a later load puts a new one in its place here and leaves the
    // formatter's alone. Before any page has been committed it is null, and the formatter takes no
    // pages.
    return std::make_shared<UIViewPrintFormatter>(document_);
}
