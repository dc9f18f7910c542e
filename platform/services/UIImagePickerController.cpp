/*
 * Lists the picture files of the Documents folder in a table and reports the tapped one, or a
 * cancel, to a weakly held delegate. files_ is the shared state: reloadFiles fills it on each
 * appearance, the table methods turn it into rows, and a tapped row's index leads back through it
 * to a path. loadView builds the table, a bar and two navigation items, one for a caller's
 * navigation bar and one for the picker's own. viewWillAppear then decides which bar is used, so
 * the view must be loaded before it runs.
 */
#include "platform/services/UIImagePickerController.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/graphics/ImageHeader.h"
#include "platform/net/NSURL.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UITableViewCell.h"

namespace {

// Used both for the bar's height and for the table's offset below it, which must agree.
constexpr double kBarHeight = 44;
const char* const kCellIdentifier = "UIImagePickerFile";

// The names of the pictures ImageDecoder reads: a file named so is listed, whatever it holds
// (picking one that does not decode gives no image).
bool hasPictureExtension(const std::string& name) {
    // Lowercasing lets "IMG.PNG" match. A file named just ".png" has no extension by the rules of
    // std::filesystem and is not listed.
    const std::string extension = lowercased(std::filesystem::path(name).extension().string());
    for (const char* picture : {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".ico", ".cur"})
        if (extension == picture) return true;
    return false;
}

// "4000 × 3000" from the file's header, so that listing a folder of large pictures decodes no
// picture; "" when the header does not say.
std::string pixelSizeOf(const std::string& path) {
    const std::optional<PixelSize> size = ImageHeader::sizeOfFile(path);
    return size ? std::to_string(size->width) + " \u00D7 " + std::to_string(size->height) : "";
}

}  // namespace

UIImagePickerController::UIImagePickerController() = default;
UIImagePickerController::~UIImagePickerController() = default;

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    return sourceType == UIImagePickerControllerSourceType::PhotoLibrary ||
           sourceType == UIImagePickerControllerSourceType::SavedPhotosAlbum;
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType sourceType) {
    if (!isSourceTypeAvailable(sourceType)) {
        logLine("UIImagePickerController: source type " + std::to_string(int(sourceType)) + " is not available");
        return;
    }
    sourceType_ = sourceType;
    showTitle();
}

// The old list is dropped first, so a folder that cannot be read leaves an empty list. Sorting
// compares bytes: "10.png" comes before "2.png", and "B.png" before "a.png".
void UIImagePickerController::reloadFiles() {
    files_.clear();
    const std::string folder = directoryPath(NSDocumentDirectory);
    if (auto names = NSFileManager::defaultManager().contentsOfDirectoryAtPath(folder)) {
        std::sort(names->begin(), names->end());
        for (const std::string& name : *names)
            if (hasPictureExtension(name)) files_.push_back(folder + "/" + name);
    }
    // Rows are looked up by index in files_, so the table must reload whenever the list changes.
    // Before loadView there is no table yet.
    if (table_) table_->reloadData();
}

void UIImagePickerController::pickFileAtIndex(std::size_t index) {
    // A negative row cast to std::size_t becomes a huge number, so this one test covers both ends
    // of the range.
    if (index >= files_.size()) return;
    // The delegate may drop the last outside reference to the picker during the call; this one
    // keeps it alive until the method returns.
    auto keep = self();
    // This refers into files_, so it must not be used after the delegate call, which may reload
    // the list. The dictionary is therefore completed first.
    const std::string& path = files_[index];
    Dictionary info;
    info.set(UIImagePickerControllerMediaType, Value("public.image"));
    info.set(UIImagePickerControllerImageURL, Value(NSURL::fileURLWithPath(path).absoluteString()));
    if (UIImagePtr image = UIImage::imageWithContentsOfFile(path)) info.set(UIImagePickerControllerOriginalImage, Value(image));
    if (auto delegate = delegate_.lock()) delegate->imagePickerController(*this, Value(std::move(info)));
    else dismissAnimated(true);
}

void UIImagePickerController::cancel() {
    auto keep = self();
    if (auto delegate = delegate_.lock()) delegate->imagePickerControllerDidCancel(*this);
    else dismissAnimated(true);
}

void UIImagePickerController::dismissAnimated(bool animated) {
    auto keep = self();
    UINavigationController* navigation = navigationController();
    // Popping is right only when the picker is on top with another screen beneath it. On a stack
    // of two with the picker on top it pops; as the only screen on its stack it is dismissed
    // instead.
    if (navigation && navigation->viewControllers().size() > 1 && navigation->topViewController().get() == this) {
        navigation->popViewControllerAnimated(animated);
        return;
    }
    dismissViewControllerAnimated(animated);
}

void UIImagePickerController::loadView() {
    // The sizes here are provisional; viewWillAppear sets the frames from the view's real bounds.
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    root->setBackgroundColor(UIColor::whiteColor());
    table_ = std::make_shared<UITableView>(root->bounds(), UITableViewStyle::Plain);
    table_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The cast goes through the picker type because the table interfaces are separate bases of it,
    // which a static cast cannot reach directly from the view controller side.
    table_->setDataSource(std::static_pointer_cast<UITableViewDataSource>(std::static_pointer_cast<UIImagePickerController>(self())));
    table_->setDelegate(std::static_pointer_cast<UITableViewDelegate>(std::static_pointer_cast<UIImagePickerController>(self())));
    root->addSubview(table_);
    bar_ = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, kBarHeight));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(bar_);
    setView(root);

    // The picker owns items whose buttons own this handler, so a strong pointer in it would form a
    // cycle and the picker would never be freed.
    std::weak_ptr<UIImagePickerController> weak = std::static_pointer_cast<UIImagePickerController>(self());
    auto cancelButton = [weak] {
        return UIBarButtonItem::initWithTitle("Cancel", UIBarButtonItemStyle::Plain, [weak](UIBarButtonItem&) {
            if (auto picker = weak.lock()) picker->cancel();
        });
    };
    navigationItem()->setRightBarButtonItem(cancelButton());
    // Only Cancel leaves the picker, so that the delegate always hears how it ended.
    navigationItem()->setHidesBackButton(true);
    // Shown on the picker's own bar, while navigationItem() serves the bar of a navigation
    // controller; each has its own Cancel button.
    ownItem_ = std::make_shared<UINavigationItem>();
    ownItem_->setRightBarButtonItem(cancelButton());
    showTitle();
}

void UIImagePickerController::showTitle() {
    const std::string title = sourceType_ == UIImagePickerControllerSourceType::SavedPhotosAlbum ? "Saved Photos" : "Photos";
    navigationItem()->setTitle(title);
    // setSourceType may come before loadView, when this item does not exist yet; loadView calls
    // showTitle again once it does.
    if (ownItem_) ownItem_->setTitle(title);
}

void UIImagePickerController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Decided anew on each appearance, since the same picker may be pushed one time and shown
    // alone the next.
    const bool ownBar = navigationController() == nullptr;
    bar_->setHidden(!ownBar);
    bar_->setItems(ownBar ? std::vector<std::shared_ptr<UINavigationItem>>{ownItem_} : std::vector<std::shared_ptr<UINavigationItem>>{});
    // Both follow later changes of the view's size by their autoresizing.
    const CGRect bounds = view()->bounds();
    const double top = ownBar ? kBarHeight : 0;
    bar_->setFrame(CGRectMake(0, 0, bounds.size.width, kBarHeight));
    // In a view 480 high the table gets 436 below the picker's own bar, or the full 480 without
    // it. For a view only 30 high the maximum gives 0 instead of -14.
    table_->setFrame(CGRectMake(0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)));
    reloadFiles();
}

std::int64_t UIImagePickerController::numberOfRowsInSection(UITableView&, std::int64_t) { return std::int64_t(files_.size()); }

UITableViewCellPtr UIImagePickerController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, kCellIdentifier);
    // at() throws for a row outside the list instead of reading past its end.
    const std::string& path = files_.at(std::size_t(indexPath.row()));
    cell->textLabel()->setText(path.substr(path.rfind('/') + 1));
    // Set even when the size is unknown, because a reused cell would otherwise keep the text of
    // its former row.
    cell->detailTextLabel()->setText(pixelSizeOf(path));
    return cell;
}

void UIImagePickerController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Deselected first, because picking may close the picker.
    tableView.deselectRowAtIndexPath(indexPath, true);
    pickFileAtIndex(std::size_t(indexPath.row()));
}
