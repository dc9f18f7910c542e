#pragma once

// Loads one section document of a report page (its header, content or footer) into a web
// view of its own and hands the view's print formatter to its delegate. An operation of the
// main operation queue that stays executing until the web view has finished: the queue holds
// the next step of the page until then. A load that fails, or has not finished after
// kLoadTimeout seconds, is reported as a failure and finishes the operation all the same, so
// the queue never stalls.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dispatch/NSOperation.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/web/WKNavigationDelegate.h"
#include "platform/web/WKWebView.h"
#include "reports/pdf/PdfReportRenderHtmlOperationDelegate.h"

class PdfReportRenderHtmlOperation final : public NSOperation, public WKNavigationDelegate {
public:
    static constexpr double kLoadTimeout = 60;
    // The folder relative references in a section resolve against: the bundle's resources.
    static NSURL baseURL();

    // Keeps the document and its type; makes the web view; registers the report's image
    // schemes with URL loading.
    PdfReportRenderHtmlOperation(std::string htmlContent, std::int64_t andSectionType);
    ~PdfReportRenderHtmlOperation() override;

    std::weak_ptr<PdfReportRenderHtmlOperationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PdfReportRenderHtmlOperationDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::string& htmlSource() const { return htmlSource_; }
    std::int64_t htmlSectionType() const { return htmlSectionType_; }
    const WKWebViewPtr& renderingWebView() const { return renderingWebView_; }

    // Starts the load, with the application bundle's folder as the base address.
    void start() override;
    bool isConcurrent() const override { return false; }
    bool isExecuting() const override;
    bool isFinished() const override;

    void webViewDidFinishNavigation(WKWebView& webView, const WKNavigationPtr& navigation) override;
    void webViewDidFailNavigation(WKWebView& webView, const WKNavigationPtr& navigation, const NSError& error) override;
    void webViewDidFailProvisionalNavigation(WKWebView& webView, const WKNavigationPtr& navigation,
                                             const NSError& error) override;

private:
    void fail(const NSError& error);
    void finish();

    std::string htmlSource_;
    std::int64_t htmlSectionType_;
    WKWebViewPtr renderingWebView_;
    std::weak_ptr<PdfReportRenderHtmlOperationDelegate> delegate_;
    NSTimerPtr timeout_;
    // Its queue is the main operation queue: read and written on the main thread only.
    bool executing_ = false;
    bool finished_ = false;
};
