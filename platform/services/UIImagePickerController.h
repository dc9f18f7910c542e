#pragma once

// The image picker, a stand-in: the photo library and the saved album are the pictures of
// the home's Documents folder (files named as one of the formats ImageDecoder reads: PNG,
// JPEG, GIF, BMP, TIFF, ICO/CUR), listed by name (with their pixel size) for a person to tap;
// there is no camera. Tapping a file tells the delegate what was picked, Cancel that nothing
// was; without a delegate the picker closes itself either way.
//
// A plain screen rather than a navigation stack of its own: pushed on the caller's stack it
// uses the caller's bar, and shown on its own (in a popover) it draws its own bar.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

class UIImagePickerController;
class UINavigationBar;
class UINavigationItem;
using UIImagePickerControllerPtr = std::shared_ptr<UIImagePickerController>;

enum class UIImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// Keys of the picked media's dictionary. The original image is missing when the file could
// not be read as a picture; the URL is always there.
inline const std::string UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
inline const std::string UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline const std::string UIImagePickerControllerImageURL = "UIImagePickerControllerImageURL";

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    // imagePickerController:didFinishPickingMediaWithInfo:
    virtual void imagePickerController(UIImagePickerController& picker, const Value& info) = 0;
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) = 0;
};

class UIImagePickerController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    UIImagePickerController();
    ~UIImagePickerController() override;

    std::string className() const override { return "UIImagePickerController"; }

    // The library and the saved album are; the camera is not.
    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    // An unavailable source is refused (the picker keeps its source) with a line on the error stream.
    void setSourceType(UIImagePickerControllerSourceType sourceType);
    std::weak_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UIImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The listed files (full paths, sorted by name), read again each time the picker appears.
    const std::vector<std::string>& files() const { return files_; }
    void reloadFiles();
    UITableView* tableView() const { return table_.get(); }
    // Its own bar, shown only while no navigation controller holds the picker.
    UINavigationBar* navigationBar() const { return bar_.get(); }

    // What a tap on a row does: the delegate hears of the file (or the picker closes).
    void pickFileAtIndex(std::size_t index);
    // What Cancel does.
    void cancel();
    // Leaves the screen: popped from the navigation stack it was pushed on, else dismissed.
    void dismissAnimated(bool animated);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    std::int64_t numberOfRowsInSection(UITableView& tableView, std::int64_t section) override;
    UITableViewCellPtr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // "Photos" or "Saved Photos", on the caller's bar and on its own.
    void showTitle();

    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceType::PhotoLibrary;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
    std::vector<std::string> files_;
    std::shared_ptr<UITableView> table_;
    std::shared_ptr<UINavigationBar> bar_;
    std::shared_ptr<UINavigationItem> ownItem_;
};
