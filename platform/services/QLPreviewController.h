#pragma once

// The file previewer, a stand-in drawing what it can itself: PDF pages (poppler), pictures
// (every format ImageDecoder reads, upright), UTF-8 or Latin-1 text (a text view that cannot be
// edited), HTML pages and .xls spreadsheets (the web view, a sheet as a table); anything else is a page with the file's name, its size and "No preview
// available.", and a .xls that cannot be read the same page saying so. Every item that comes
// on screen is recorded (previewedURLs, and a line on the error stream) so tests can see what
// was shown.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NSURL.h"
#include "platform/ui/UIViewController.h"

class QLPreviewController;

class QLPreviewControllerDataSource {
public:
    virtual ~QLPreviewControllerDataSource() = default;
    virtual long numberOfPreviewItemsInPreviewController(QLPreviewController& controller) = 0;
    virtual std::optional<NSURL> previewControllerPreviewItemAtIndex(QLPreviewController& controller, long index) = 0;
};

class QLPreviewControllerDelegate {
public:
    virtual ~QLPreviewControllerDelegate() = default;
    // Whether a link tapped inside a previewed document may open.
    virtual bool previewControllerShouldOpenURL(QLPreviewController& controller, const NSURL& url, const NSURL& item) {
        return true;
    }
};

class QLPreviewController : public UIViewController {
public:
    enum class PreviewKind { None, PDF, Image, Text, HTML, Spreadsheet, Unsupported };

    QLPreviewController();
    ~QLPreviewController() override;

    std::string className() const override { return "QLPreviewController"; }

    std::weak_ptr<QLPreviewControllerDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<QLPreviewControllerDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<QLPreviewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QLPreviewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    long currentPreviewItemIndex() const { return currentIndex_; }
    void setCurrentPreviewItemIndex(long index);
    std::optional<NSURL> currentPreviewItem();
    // Asks the data source again and shows its current item.
    void reloadData();

    // What the shown item was taken for, and the view showing it.
    PreviewKind previewKind() const { return kind_; }
    UIView* previewView() const { return previewView_.get(); }

    // How a file is previewed: by its first bytes (PDF, a picture's), its extension (HTML,
    // .xls, text) or its bytes being text. Text that merely starts like a picture ("BMW") is
    // not one.
    static PreviewKind kindOfFile(const std::string& path);

    // Every item that came on screen, oldest first (absolute URLs).
    static std::vector<std::string> previewedURLs();
    static void clearPreviewedURLs();

    // What a .xls that is damaged, or is not a workbook, shows under its name and size.
    static constexpr const char* unreadableSpreadsheetMessage = "This spreadsheet cannot be read: the file is damaged or not an .xls workbook.";

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void show();
    UIViewPtr makeSpreadsheetView(const std::string& path, CGRect frame);
    UIViewPtr makeUnsupportedView(const std::string& path, const std::string& message);

    std::weak_ptr<QLPreviewControllerDataSource> dataSource_;
    std::weak_ptr<QLPreviewControllerDelegate> delegate_;
    long currentIndex_ = 0;
    PreviewKind kind_ = PreviewKind::None;
    UIViewPtr previewView_;
    std::optional<std::string> shownURL_;
};
