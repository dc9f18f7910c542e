#pragma once

// Query Studio, the SQL editor of every database module: a strip of tabs, each one SQL text
// with its reply (QueryStudioContentViewController). Execute runs the current tab's text
// through the screen's query data controller against the context selected below the studio.
// With the tab's async switch off the screen is busy until the reply, which goes straight
// into the tab; with it on the user works on, and each reply asks whether to show it. Tabs
// are saved to and opened from ".sql" files of the documents folder.
//
// A studio with a statement running or a reply waiting for its answer is held by the
// application, so a user who left it still gets the reply; showing it brings the studio back
// onto the screen. However an asynchronous statement ends (a reply, a refusal, no reply before
// the time-out, one that cannot be read, no bridge to reach), the question follows whatever
// error told why; after a failure it names the statement, so that a person who went elsewhere
// knows which run failed and can take it back. Main queue only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Controller/QueryStudio/QueryEditor.h"
#include "Controller/QueryStudio/QueryStudioContentViewController.h"
#include "platform/ui/UIAlertView.h"
#include "screens/BaseViewController.h"
#include "screens/FileBrowserProtocol.h"
#include "screens/MultiTabView.h"

class QueryStudioViewController;
using QueryStudioViewControllerPtr = std::shared_ptr<QueryStudioViewController>;

class QueryStudioViewController : public BaseViewController,
                                  public QueryEditor,
                                  public MultiTabProtocol,
                                  public FileBrowserProtocol,
                                  public UIAlertViewDelegate {
public:
    // The tag of the overwrite confirmation; no reply's alert carries it.
    static constexpr std::int64_t overwriteAlertTag = 1000;
    // A query file larger than this is no query text.
    static constexpr std::uintmax_t largestQueryFile = 16u << 20;

    std::string className() const override { return "QueryStudioViewController"; }

    // The query data controller is handed the studio as its editor.
    void initProperties() override;
    // The strip with the first tab, holding the text a script action left for the studio.
    void viewDidLoad() override;
    // The studio has no navigation bar: each tab has its own Back.
    void customViewWillAppear() override;
    void viewWillDisappear(bool animated) override;
    void orientationChanged() override;

    // A new tab for the title, selected a moment later; its controller.
    QueryStudioContentViewControllerPtr addQueryPage(const std::string& title);
    void newTab() override;
    // Closes the tab unless it is the strip's last (the first one never shows a close button).
    void deleteTab(const TabPagePtr& page) override;
    // The current tab's controller and page; nullptr while none is selected.
    QueryStudioContentViewControllerPtr contentController() const;
    TabPagePtr fromTab() const;
    const MultiTabViewPtr& multiTab() const { return multiTab_; }

    std::optional<std::string> currentQuery() const override;
    std::optional<std::string> currentTabTitle() const override;
    void showQueryFileDialog(bool saveDialog, const std::string& defaultFileName, const std::string& title) override;
    void holdUntilAnswered() override;

    // Runs the current tab's text; "Invalid Query" for none.
    void executeQuery();
    void requestStarted(const std::shared_ptr<BridgeRequest>& request) override;
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;
    // The answer to a reply's alert (its tag finds the tab) or to the overwrite confirmation.
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    // The page's stored reply into its tab; the studio comes back onto the screen.
    void displayAsyncResults(const TabPagePtr& page);
    // The reply and text of a tab closed before its reply was shown, into the current tab.
    void displayAsyncResultsForInvalidQueryWindow(const TabPagePtr& page);
    // The current tab's reply tables in the result grid.
    void showTable();
    // The keyboard away.
    void ViewTouch();

    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override;
    // Writes the current text to the file, after asking when the file exists.
    void saveQuery(const FileInfoPtr& file);
    void localSaveFile();
    // The file's text in a new tab titled with its name.
    void openQuery(const FileInfoPtr& file);

    void setScrollViewSize();

    // Replies waiting for their alert's answer, by the alert's tag as decimal text.
    const std::map<std::string, TabPagePtr>& asyncResults() const { return asyncResults_; }
    // Where the alerts' tags come from (tests give their own).
    static void setKeySource(std::function<std::uint32_t()> source);

private:
    QueryStudioViewControllerPtr studioSelf() { return std::static_pointer_cast<QueryStudioViewController>(baseSelf()); }
    TabPagePtr runningPage(const Value& tag) const;
    QueryStudioContentViewController* controllerOf(const TabPagePtr& page) const;
    bool holdsPage(const TabPagePtr& page) const;
    // A statement sent and not yet answered: its tab, and its text as it went out.
    struct Run {
        TabPagePtr page;
        std::string statement;
    };
    // The run the request's tag names, no longer waited for; std::nullopt for none.
    std::optional<Run> takeRun(const Value& tag);
    // The reply's own alert asking `question`: a fresh key, never the overwrite confirmation's.
    void offerResult(const TabPagePtr& page, const std::string& question);
    // Back on screen: popped to when on the stack below, pushed otherwise.
    void bringToFront();
    // Lets the application drop the studio once nothing of it is pending.
    void releaseIfSettled();

    MultiTabViewPtr multiTab_;
    std::map<std::string, TabPagePtr> asyncResults_;
    FileInfoPtr saveFileInfo_;
    // The statements sent and not yet answered, by the number their request carries; the
    // requests that made the screen busy.
    std::map<std::int64_t, Run> runs_;
    std::int64_t nextQueryNumber_ = 1;
    std::set<const BridgeRequest*> busyRequests_;
};
