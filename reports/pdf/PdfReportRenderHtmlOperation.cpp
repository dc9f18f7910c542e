/*
 * Runs one web view load as an operation that ends only when its outcome is known. start() puts
 * the navigation delegate and a timer in place and then loads the document; a finished navigation,
 * a failed one or the timer, whichever comes first, tells the delegate and goes through finish().
 * finished_ shuts out whatever arrives after that, so the delegate hears one outcome at most.
 */
#include "reports/pdf/PdfReportRenderHtmlOperation.h"

#include "platform/foundation/NSBundle.h"
#include "reports/pdf/NSURLWebViewProtocol.h"
#include "reports/pdf/PdfReportError.h"

PdfReportRenderHtmlOperation::PdfReportRenderHtmlOperation(std::string htmlContent, std::int64_t andSectionType)
    : htmlSource_(std::move(htmlContent)), htmlSectionType_(andSectionType), renderingWebView_(std::make_shared<WKWebView>()) {
    NSURLWebViewProtocol::registerProtocol();
}

PdfReportRenderHtmlOperation::~PdfReportRenderHtmlOperation() {
    if (timeout_) timeout_->invalidate();
}

NSURL PdfReportRenderHtmlOperation::baseURL() { return NSURL::fileURLWithPath(NSBundle::mainBundle().resourcePath(), true); }

bool PdfReportRenderHtmlOperation::isExecuting() const { return executing_; }

bool PdfReportRenderHtmlOperation::isFinished() const { return finished_; }

void PdfReportRenderHtmlOperation::start() {
    if (finished_ || executing_) return;
    willChangeValueForKey("isExecuting");
    executing_ = true;
    didChangeValueForKey("isExecuting");
    // Made shared by the queue: the web view and the timer see it weakly.
    auto self = std::dynamic_pointer_cast<PdfReportRenderHtmlOperation>(shared_from_this());
    // Delegate and timer are both in place before the load begins, so no outcome of it can be
    // missed.
    renderingWebView_->setNavigationDelegate(std::static_pointer_cast<WKNavigationDelegate>(self));
    std::weak_ptr<PdfReportRenderHtmlOperation> weak = self;
    timeout_ = NSTimer::scheduledTimerWithTimeInterval(kLoadTimeout, false, [weak](NSTimer&) {
        if (auto operation = weak.lock())
            operation->fail(NSError::withDescription(PdfReportError::kDomain, PdfReportError::SectionTimeout,
                                                     "A section of the report did not finish loading."));
    });
    renderingWebView_->loadHTMLString(htmlSource_, baseURL());
}

void PdfReportRenderHtmlOperation::webViewDidFinishNavigation(WKWebView& webView, const WKNavigationPtr&) {
    if (finished_) return;
    webView.setNavigationDelegate({});
    // The formatter is handed over before finish() because finish() is what lets the queue go on,
    // and the next step of the page needs the formatter by then.
    if (auto delegate = delegate_.lock()) delegate->didFinishLoadingSection(htmlSectionType_, webView.viewPrintFormatter());
    finish();
}

void PdfReportRenderHtmlOperation::webViewDidFailNavigation(WKWebView&, const WKNavigationPtr&, const NSError& error) { fail(error); }

void PdfReportRenderHtmlOperation::webViewDidFailProvisionalNavigation(WKWebView&, const WKNavigationPtr&, const NSError& error) {
    fail(error);
}

void PdfReportRenderHtmlOperation::fail(const NSError& error) {
    if (finished_) return;
    // The delegate is detached before stopLoading(): finished_ is still false here, so a
    // cancellation reported by the view would otherwise enter fail() again and be passed on as a
    // second failure.
    renderingWebView_->setNavigationDelegate({});
    renderingWebView_->stopLoading();
    if (auto delegate = delegate_.lock()) delegate->didFailLoadingSection(htmlSectionType_, error);
    finish();
}

void PdfReportRenderHtmlOperation::finish() {
    if (timeout_) timeout_->invalidate();
    timeout_ = nullptr;
    // An operation queue learns of the end through these key-value notifications, so each flag
    // changes between its will and did calls; without them the queue would go on waiting.
    willChangeValueForKey("isFinished");
    finished_ = true;
    didChangeValueForKey("isFinished");
    willChangeValueForKey("isExecuting");
    executing_ = false;
    didChangeValueForKey("isExecuting");
}
