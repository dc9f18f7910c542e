#pragma once

// The file previewer: one file of the sandbox, or of the user's iCloud "Documents" folder
// fetched first, shown by the platform's previewer in the theme's colours and pushed on the
// calling screen's navigation controller. The caller is told to show its toolbar a moment
// after it comes back, whether or not anything was shown; while an iCloud file is fetched the
// caller shows its busy indicator.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/net/NSURL.h"
#include "platform/services/QLPreviewController.h"

class QuorPreviewController;
using QuorPreviewControllerPtr = std::shared_ptr<QuorPreviewController>;

class QuorPreviewController : public QLPreviewController,
                              public QLPreviewControllerDataSource,
                              public QLPreviewControllerDelegate {
public:
    // Its own data source and delegate.
    static QuorPreviewControllerPtr initWithFile(std::optional<NSURL> url);

    // Pushes a previewer of the file on the caller's navigation controller when it has one,
    // and answers the previewer in any case.
    static QuorPreviewControllerPtr createPreviewController(std::optional<NSURL> url, const std::shared_ptr<UIViewController>& viewController);
    // cloud false: the string is a file path. cloud true: it is a file name in the iCloud
    // "Documents" folder; the previewer is answered at once and pushed once the document has
    // been fetched, if it could be.
    static QuorPreviewControllerPtr createPreviewController(const std::string& file, bool cloud,
                                                            const std::shared_ptr<UIViewController>& viewController);

    std::string className() const override { return "QuorPreviewController"; }

    const std::optional<NSURL>& url() const { return url_; }

    long numberOfPreviewItemsInPreviewController(QLPreviewController& controller) override { return 1; }
    std::optional<NSURL> previewControllerPreviewItemAtIndex(QLPreviewController& controller, long index) override { return url_; }
    bool previewControllerShouldOpenURL(QLPreviewController& controller, const NSURL& url, const NSURL& item) override { return true; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Hidden unless the statusbar preference is on.
    bool prefersStatusBarHidden() const override;

private:
    QuorPreviewController() = default;
    void applyBarStyles();

    std::optional<NSURL> url_;
};
