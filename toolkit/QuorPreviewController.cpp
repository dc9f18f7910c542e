/*
 * Shows one file in the platform's previewer and fits the navigation bars around it to the current
 * theme. Both createPreviewController forms first mark the caller, then build the previewer
 * through initWithFile, which makes it its own data source. A local file is pushed on the caller's
 * navigation controller at once, a cloud file from the callback of the fetch. From then on the
 * appearance methods act, hiding a toolbar the page has no items for and restyling the bars as the
 * page comes and goes.
 */
#include "toolkit/QuorPreviewController.h"

#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/ui/UINavigationController.h"
#include "toolkit/CloudDocumentSource.h"
#include "toolkit/QuorPreviewCaller.h"
#include "toolkit/ThemedLabelStyle.h"

namespace {

// Answers null for a null controller as well as for one that is not a QuorPreviewCaller, so each
// use tests the result.
QuorPreviewCaller* callerOf(const std::shared_ptr<UIViewController>& viewController) {
    return dynamic_cast<QuorPreviewCaller*>(viewController.get());
}

}  // namespace

QuorPreviewControllerPtr QuorPreviewController::initWithFile(std::optional<NSURL> url) {
    QuorPreviewControllerPtr previewer(new QuorPreviewController());
    previewer->url_ = std::move(url);
    previewer->setDelegate(previewer);
    previewer->setDataSource(previewer);
    return previewer;
}

QuorPreviewControllerPtr QuorPreviewController::createPreviewController(std::optional<NSURL> url,
                                                                        const std::shared_ptr<UIViewController>& viewController) {
    if (auto caller = callerOf(viewController)) caller->setPopFromQuorPreview(true);
    QuorPreviewControllerPtr previewer = initWithFile(std::move(url));
    if (viewController)
        if (UINavigationController* navigation = viewController->navigationController()) navigation->pushViewController(previewer, true);
    return previewer;
}

QuorPreviewControllerPtr QuorPreviewController::createPreviewController(const std::string& file, bool cloud,
                                                                        const std::shared_ptr<UIViewController>& viewController) {
    if (auto caller = callerOf(viewController)) caller->setPopFromQuorPreview(true);
    if (!cloud) return createPreviewController(NSURL::fileURLWithPath(file), viewController);

    std::shared_ptr<CloudDocumentSource> source = CloudDocumentSource::sharedSource();
    std::optional<NSURL> folder = source->ubiquitousDocumentsDirectoryURL();
    std::optional<NSURL> url;
    if (folder && folder->filePath()) {
        std::string path = *folder->filePath();
        // The separator is added only when it is absent: "/a/Documents" and "/a/Documents/" both
        // give "/a/Documents/x.pdf" for the file "x.pdf".
        if (path.empty() || path.back() != '/') path += '/';
        url = NSURL::fileURLWithPath(path + file);
    }
    QuorPreviewControllerPtr previewer = initWithFile(url);
    // Shown before the fetch starts, so that even a callback run straight away finds the indicator
    // up and hides it last.
    if (auto caller = callerOf(viewController)) caller->showHud();
    // The caller and the previewer stay alive until the fetch has answered.
    source->retrieveDocuemnt(file, [previewer, viewController](std::optional<NSURL> document) {
        // Hidden before the outcome is looked at, so a failed fetch clears the indicator too.
        if (auto caller = callerOf(viewController)) caller->hideHud();
        if (!document || !viewController) return;
        // A URL built from the folder is kept; the fetched one is used only when no folder path
        // was available.
        if (!previewer->url_) previewer->url_ = document;
        if (UINavigationController* navigation = viewController->navigationController()) navigation->pushViewController(previewer, true);
    });
    return previewer;
}

void QuorPreviewController::viewDidLoad() {
    QLPreviewController::viewDidLoad();
    if (auto theme = currentTheme()) view()->setBackgroundColor(theme->BackColor());
}

void QuorPreviewController::applyBarStyles() {
    auto theme = currentTheme();
    UINavigationController* navigation = navigationController();
    // Without a theme, or outside a navigation stack, the bars keep the look they have.
    if (!theme || !navigation) return;
    theme->applyStyleToNavigatioBar(*navigation->navigationBar());
    theme->applyiOS7StyleForToolbar(*navigation->toolbar());
}

void QuorPreviewController::viewWillAppear(bool animated) {
    QLPreviewController::viewWillAppear(animated);
    // The page has no buttons of its own for the bar: the caller's bar goes, and comes back
    // with the caller.
    if (UINavigationController* navigation = navigationController(); navigation && toolbarItems().empty())
        navigation->setToolbarHidden(true, animated);
}

void QuorPreviewController::viewDidAppear(bool animated) {
    QLPreviewController::viewDidAppear(animated);
    applyBarStyles();
}

void QuorPreviewController::viewWillDisappear(bool animated) {
    QLPreviewController::viewWillDisappear(animated);
    applyBarStyles();
    // The status bar returns to the application's setting.
    if (auto theme = currentTheme()) theme->applyStyleToStatusBar();
}

bool QuorPreviewController::prefersStatusBarHidden() const {
    auto preferences = QuorAppDelegate::ApplicationDelegate()->currentPreferences();
    // Missing preferences count as the statusbar preference being off, so the bar is hidden.
    return !(preferences && preferences->statusbar());
}
