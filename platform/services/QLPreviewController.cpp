/*
 * Chooses how to preview the data source's current item and puts the matching view on screen.
 * Appearing, a new index and a reload all lead to show(), which returns early when the item's
 * address is already shown, and otherwise drops the old view, asks kindOfFile() and builds a new
 * one. When that view cannot be made, a page with the file's name and a message takes its place.
 * The addresses shown go into one list shared by all controllers.
 */
#include "platform/services/QLPreviewController.h"
#include "platform/foundation/ASCIICase.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/UTF8.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/services/PDFPagesView.h"
#include "platform/services/QLPreviewTextPage.h"
#include "platform/services/XLSWorkbook.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/web/WKWebView.h"

namespace {

std::vector<std::string>& recorded() {
    static std::vector<std::string> urls;
    return urls;
}

const char* const kTextExtensions[] = {"txt", "text", "csv", "log", "sql", "json", "xml", "md", "ini", "cfg", "conf",
                                       "cs", "c", "h", "cpp", "js", "css", "mustache", "yml", "yaml", "tsv"};

// Empty both for a file that cannot be opened and for one with nothing in it.
Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The first bytes of the file, at most `limit`; read with one call, as a stream would cost more
// than the read itself.
Bytes readStart(const std::string& path, std::size_t limit) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    bytes.resize(limit);
    std::size_t got = 0;
    // A read may return less than asked for, so it goes on until the limit, the end of the file or
    // an error; what was read before an error is kept.
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    // Cuts off the zeros that resize() put in, which readsAsText() would take for NUL bytes.
    bytes.resize(got);
    return bytes;
}

// Compares as unsigned bytes, since char may be signed and a byte above 127 would then not match.
bool startsWith(const Bytes& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(), [](char c, std::uint8_t b) { return std::uint8_t(c) == b; });
}

// Whether the start of a file is UTF-8 with no NUL (a cut-off last character is forgiven). A
// picture's start, with its sizes in binary and its coded pixels, does not read so.
bool readsAsText(const Bytes& head) {
    if (head.empty() || std::find(head.begin(), head.end(), 0) != head.end()) return false;
    // A UTF-8 character has at most four bytes, so a cut leaves at most three of them behind. A
    // start ending in the first two bytes of a three-byte character passes when cut is 2.
    for (std::size_t cut = 0; cut < 4 && cut < head.size(); ++cut)
        if (isValidUTF8(head.data(), head.size() - cut)) return true;
    return false;
}

// "812 bytes", "4.2 KB", "3.1 MB", "1.2 GB".
std::string sizeText(std::uintmax_t bytes) {
    // 4300 bytes give 4300 / 1024 = 4.199, shown as "4.2 KB".
    char text[64];
    if (bytes < 1024) std::snprintf(text, sizeof text, "%ju bytes", bytes);
    else if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    else if (bytes < 1024ull * 1024 * 1024) std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024));
    else std::snprintf(text, sizeof text, "%.1f GB", bytes / (1024.0 * 1024 * 1024));
    return text;
}

}  // namespace

QLPreviewController::QLPreviewController() = default;
QLPreviewController::~QLPreviewController() = default;

std::vector<std::string> QLPreviewController::previewedURLs() { return recorded(); }
void QLPreviewController::clearPreviewedURLs() { recorded().clear(); }

// The order decides: a PDF or picture is known by its bytes whatever its extension, and the
// extension counts only after that. An empty or unreadable file goes by its extension alone, and
// is Unsupported when that is not a known one.
QLPreviewController::PreviewKind QLPreviewController::kindOfFile(const std::string& path) {
    const Bytes head = readStart(path, 4096);
    if (startsWith(head, "%PDF-")) return PreviewKind::PDF;
    if (ImageDecoder::formatOfData(head.data(), head.size()) && !readsAsText(head)) return PreviewKind::Image;
    const std::string extension = lowercased(std::filesystem::path(path).extension().string());
    if (extension == ".html" || extension == ".htm") return PreviewKind::HTML;
    // Whatever its bytes: one that is not a workbook is told so, not shown as text.
    if (extension == ".xls") return PreviewKind::Spreadsheet;
    // A known extension is enough, so a Latin-1 .csv that readsAsText() would refuse still counts
    // as text; show() decodes it.
    for (const char* text : kTextExtensions)
        if (extension == std::string(".") + text) return PreviewKind::Text;
    return readsAsText(head) ? PreviewKind::Text : PreviewKind::Unsupported;
}

void QLPreviewController::loadView() {
    UIViewController::loadView();
    view()->setBackgroundColor(UIColor::whiteColor());
}

void QLPreviewController::setCurrentPreviewItemIndex(long index) {
    // Only the lower bound is kept here; the upper one depends on the count, which
    // currentPreviewItem() asks for each time.
    currentIndex_ = std::max(0L, index);
    if (isViewLoaded()) show();
}

std::optional<NSURL> QLPreviewController::currentPreviewItem() {
    auto source = dataSource_.lock();
    if (!source) return std::nullopt;
    const long count = source->numberOfPreviewItemsInPreviewController(*this);
    if (count <= 0) return std::nullopt;
    // Index 7 of 3 items gives item 2. currentIndex_ stays 7, so it takes effect if the source
    // grows.
    return source->previewControllerPreviewItemAtIndex(*this, std::min(currentIndex_, count - 1));
}

void QLPreviewController::reloadData() {
    // Forgetting the address makes show() build the view again even for the same item, whose file
    // may have changed.
    shownURL_.reset();
    if (isViewLoaded()) show();
}

void QLPreviewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    show();
}

void QLPreviewController::viewDidLayoutSubviews() {
    if (previewView_) previewView_->setFrame(view()->bounds());
}

void QLPreviewController::show() {
    auto item = currentPreviewItem();
    const std::string address = item ? item->absoluteString() : "";
    // Without this, each appearance would rebuild the view and record the item once more. An item
    // missing gives an empty address but no view either, so that case goes on to clear the screen.
    if (shownURL_ == address && previewView_) return;
    shownURL_ = address;
    if (previewView_) previewView_->removeFromSuperview();
    previewView_ = nullptr;
    kind_ = PreviewKind::None;
    if (!item) return;
    recorded().push_back(address);
    logLine("Preview shown: " + address);

    const CGRect frame = view()->bounds();
    const std::string path = item->filePath().value_or("");
    // An address that is not a file's is not read at all; its path is empty here.
    kind_ = item->isFileURL() ? kindOfFile(path) : PreviewKind::Unsupported;
    switch (kind_) {
    case PreviewKind::PDF:
        previewView_ = PDFPagesView::open(path, frame);
        break;
    case PreviewKind::Image:
        if (auto image = UIImage::imageWithContentsOfFile(path)) {
            auto imageView = std::make_shared<UIImageView>(image);
            imageView->setFrame(frame);
            imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
            previewView_ = imageView;
        }
        break;
    case PreviewKind::Text: {
        const Bytes bytes = readFile(path);
        // Latin-1 gives every byte a character, so it can take whatever is not valid UTF-8.
        const std::string text = isValidUTF8(bytes) ? std::string(bytes.begin(), bytes.end())
                                                    : stringFromBytes(bytes, NSISOLatin1StringEncoding).value_or("");
        previewView_ = QLPreviewTextPage::view(text, frame);
        break;
    }
    case PreviewKind::HTML: {
        auto web = std::make_shared<WKWebView>(frame);
        web->loadRequest(NSURLRequest(*item));
        previewView_ = web;
        break;
    }
    case PreviewKind::Spreadsheet:
        previewView_ = makeSpreadsheetView(path, frame);
        if (!previewView_) {
            // Set here so that previewKind() matches the page on screen; with a view in place, the
            // general message below is passed over.
            kind_ = PreviewKind::Unsupported;
            previewView_ = makeUnsupportedView(path, unreadableSpreadsheetMessage);
        }
        break;
    default:
        break;
    }
    // Also reached by a PDF or picture whose first bytes looked right but which did not open.
    // Without a path, the address's last component serves as the name.
    if (!previewView_) {
        kind_ = PreviewKind::Unsupported;
        previewView_ = makeUnsupportedView(path.empty() ? item->lastPathComponent() : path, "No preview available.");
    }
    previewView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(previewView_);
}

// Returns null for a workbook that cannot be read and logs the reason; show() then puts up the
// message page.
UIViewPtr QLPreviewController::makeSpreadsheetView(const std::string& path, CGRect frame) {
    std::string why;
    const auto workbook = XLSWorkbook::read(path, &why);
    if (!workbook) {
        logLine("Preview: " + path + " is not a readable workbook: " + why);
        return nullptr;
    }
    auto web = std::make_shared<WKWebView>(frame);
    web->loadHTMLString(workbook->pageHTML(std::filesystem::path(path).filename().string()), std::nullopt);
    return web;
}

UIViewPtr QLPreviewController::makeUnsupportedView(const std::string& path, const std::string& message) {
    auto page = std::make_shared<UIView>(view()->bounds());
    page->setBackgroundColor(UIColor::whiteColor());
    std::error_code error;
    // The error_code form does not throw. When there is no such file, the size line is left empty
    // and the loop skips it, leaving no gap.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::string lines[] = {std::filesystem::path(path).filename().string(), error ? "" : sizeText(size),
                                 message};
    const double width = view()->bounds().size.width;
    // Starts 60 above the middle but no higher than 40: a view 480 high gives 180, one 100 high
    // gives 40.
    double y = std::max(40.0, view()->bounds().size.height / 2 - 60);
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        auto label = std::make_shared<UILabel>(CGRectMake(20, y, std::max(0.0, width - 40), 30));
        label->setText(line);
        label->setTextAlignment(NSTextAlignment::Center);
        // A message longer than a phone is wide takes more lines.
        label->setNumberOfLines(0);
        label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
        // The height is measured at the label's width and rounded up so that a fraction does not
        // cut the last line. A label of 30 at 180 puts the next at 216.
        const double height = std::max(30.0, std::ceil(label->sizeThatFits(CGSizeMake(width - 40, 1000)).height));
        label->setFrame(CGRectMake(20, y, std::max(0.0, width - 40), height));
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        page->addSubview(label);
        y += height + 6;
    }
    return page;
}
