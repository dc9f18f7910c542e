#pragma once

// A row holding a picture: a rounded thumbnail on the right shows it, and tapping the row
// opens the image picker (in a popover from the thumbnail on a pad, pushed elsewhere). A
// picture longer than imageMaxLength on either side is scaled down as it is chosen.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormEntryElement.h"
#include "platform/services/UIImagePickerController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIPopoverController.h"

class FormImageTableViewCell;

class FormImageElement : public FormEntryElement, public UIImagePickerControllerDelegate, public UIPopoverControllerDelegate {
public:
    // init: the photo library, no length limit.
    FormImageElement();
    // initWithTitle:detailImage:
    FormImageElement(std::string title, UIImagePtr detailImage);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const UIImagePtr& imageValue() const { return imageValue_; }
    // A shown row's thumbnail follows at once.
    void setImageValue(UIImagePtr image);
    // Loads the bundle image of that name into imageValue, scaled down when needed; there is
    // nothing to read back.
    std::optional<std::string> imageValueNamed() const { return std::nullopt; }
    void setImageValueNamed(const std::optional<std::string>& name);
    // The longest side allowed, in points; the largest float at first.
    double imageMaxLength() const { return imageMaxLength_; }
    void setImageMaxLength(double length) { imageMaxLength_ = length; }
    // The picker's source (UIImagePickerControllerSourceType's numbers).
    std::int64_t source() const { return source_; }
    void setSource(std::int64_t source) { source_ = source; }
    // Made on first use, with the element as its delegate.
    const UIImagePickerControllerPtr& imagePickerController();
    // The picker's popover while it is open on a pad.
    const UIPopoverControllerPtr& popoverController() const { return popoverController_; }

    // The image cell ("FormImageElement").
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // Deselects the row and opens the picker.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // A picture row is no stop for Previous and Next.
    bool canTakeFocus() const override { return false; }
    // The source the device has (the library otherwise, with a log line), then the picker in
    // a popover from the row's thumbnail on a pad, or shown by the form.
    void presentImagePicker(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath);
    void dismissImagePickerController();
    // Scales imageValue down to imageMaxLength on its longer side, when it is longer.
    void reducedImageIfNeeded();
    // The picture under the key.
    void fetchValueIntoObject(Value& data) override;

    // The picked file's picture becomes the value (a file that is no readable picture leaves
    // the value as it was); either way the picker closes.
    void imagePickerController(UIImagePickerController& picker, const Value& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;
    // A touch outside closed the popover.
    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;

    // The cell showing the element, told of every new picture (the row's observation).
    void setObservingCell(const std::shared_ptr<FormImageTableViewCell>& cell) { observingCell_ = cell; }

private:
    UIImagePtr imageValue_;
    double imageMaxLength_;
    std::int64_t source_ = 0;
    UIImagePickerControllerPtr imagePickerController_;
    UIPopoverControllerPtr popoverController_;
    std::weak_ptr<FormImageTableViewCell> observingCell_;
};

using FormImageElementPtr = std::shared_ptr<FormImageElement>;
