/*
 * Holds a row's picture and runs the picker that replaces it. A tap leads to the picker, in a
 * popover or shown by the form, and the picker answers through the delegate methods, which store
 * the picture, scale it down and close whichever presentation is open. New pictures pass through
 * setImageValue, which also tells the cell showing the row. The element hands itself out as a
 * delegate and so must be owned by a shared_ptr before a picker is opened.
 */
#include "forms/FormImageElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "forms/FormDialogTableView.h"
#include "forms/FormImageTableViewCell.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/ui/UIButton.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"

FormImageElement::FormImageElement() : imageMaxLength_(std::numeric_limits<float>::max()) {}

FormImageElement::FormImageElement(std::string title, UIImagePtr detailImage)
    : imageValue_(std::move(detailImage)), imageMaxLength_(std::numeric_limits<float>::max()) {
    setTitle(std::move(title));
}

const PropertyTable& FormImageElement::classProperties() {
    using E = FormImageElement;
    static const PropertyTable table =
        PropertyTable::declare<E>(FormEntryElement::classProperties())
            .property("imageValue", &E::imageValue, &E::setImageValue)
            .property("imageValueNamed", &E::imageValueNamed, &E::setImageValueNamed)
            .property("imageMaxLength", &E::imageMaxLength, &E::setImageMaxLength)
            .property("source", &E::source, &E::setSource);
    return table;
}

// Stores the picture at its full size; the length limit is applied by the callers that follow up
// with reducedImageIfNeeded. The cell is held weakly, so a row without a living cell just keeps
// the picture for its next preparation.
void FormImageElement::setImageValue(UIImagePtr image) {
    imageValue_ = std::move(image);
    if (auto cell = observingCell_.lock()) cell->imageValueChanged(*this);
}

void FormImageElement::setImageValueNamed(const std::optional<std::string>& name) {
    // No name leaves the current picture alone, whereas a name that finds no image clears it. The
    // limit is applied here once, so imageMaxLength has to be set before the name; raising or
    // lowering it later rescales nothing.
    if (!name) return;
    setImageValue(UIImage::imageNamed(*name));
    reducedImageIfNeeded();
}

const UIImagePickerControllerPtr& FormImageElement::imagePickerController() {
    if (!imagePickerController_) {
        imagePickerController_ = std::make_shared<UIImagePickerController>();
        imagePickerController_->setDelegate(std::static_pointer_cast<FormImageElement>(shared_from_this()));
    }
    return imagePickerController_;
}

UITableViewCellPtr FormImageElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    auto cell = std::dynamic_pointer_cast<FormImageTableViewCell>(tableView.dequeueReusableCellWithIdentifier("FormImageElement"));
    if (!cell) cell = std::make_shared<FormImageTableViewCell>();
    setController(controller.weakController());
    cell->prepareForElement(*this, dynamic_cast<FormDialogTableView*>(&tableView));
    return cell;
}

void FormImageElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // Comes before the enabled check so that a disabled row does not stay highlighted after a tap.
    if (UITableView* table = controller.formTableView()) table->deselectRowAtIndexPath(indexPath, true);
    if (!isEnabled()) return;
    presentImagePicker(controller, indexPath);
}

void FormImageElement::presentImagePicker(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    auto wanted = UIImagePickerControllerSourceType(source_);
    if (!UIImagePickerController::isSourceTypeAvailable(wanted)) {
        logLine("Source not available, using default Library type.");
        wanted = UIImagePickerControllerSourceType::PhotoLibrary;
    }
    UIImagePickerControllerPtr picker = imagePickerController();
    picker->setSourceType(wanted);

    // The popover needs a thumbnail to point from, so the cell is looked up only on a pad and
    // stays null when the row is not visible or shows another kind of cell.
    auto* cell = DeviceHelper::isIPAD() ? dynamic_cast<FormImageTableViewCell*>(controller.visibleCellAtIndexPath(indexPath)) : nullptr;
    if (cell) {
        UIButton& thumbnail = *cell->imageViewButton();
        // The member keeps the popover alive while it is open and also tells
        // dismissImagePickerController which presentation to close.
        popoverController_ = UIPopoverController::initWithContentViewController(picker);
        popoverController_->setDelegate(std::static_pointer_cast<FormImageElement>(shared_from_this()));
        popoverController_->presentPopoverFromRect(thumbnail.bounds(), &thumbnail, UIPopoverArrowDirectionAny, true);
        return;
    }
    // Elsewhere, and on a pad whose row is out of sight, the form shows the picker.
    controller.displayViewController(picker, FormPresentationModeNormal);
}

void FormImageElement::dismissImagePickerController() {
    if (popoverController_) {
        // A dismissal in code tells no delegate: the popover is let go here.
        UIPopoverControllerPtr popover = std::move(popoverController_);
        popover->dismissPopoverAnimated(true);
        return;
    }
    // Reached when no popover is open, so the picker itself was shown by the form. The picker
    // object is kept and serves the next tap.
    if (imagePickerController_) imagePickerController_->dismissAnimated(true);
}

void FormImageElement::reducedImageIfNeeded() {
    if (!imageValue_) return;
    const CGSize size = imageValue_->size();
    const double longest = std::max(size.width, size.height);
    // No limit that makes sense (zero, negative, not a number) leaves the picture alone.
    if (!(imageMaxLength_ > 0) || longest <= imageMaxLength_) return;
    // One factor for both sides keeps the proportions: 4000 by 3000 with a limit of 1000 gives
    // 0.25 and so 1000 by 750. A very thin picture keeps at least one pixel: 5000 by 10 with a
    // limit of 100 would round to a height of 0 and becomes 100 by 1.
    const float factor = float(imageMaxLength_) / float(longest);
    const CGSize reduced{std::max(1.0, std::round(size.width * factor)), std::max(1.0, std::round(size.height * factor))};
    // Drawn straight into the bitmap the new picture keeps: an image context would hand out a
    // copy of its pixels.
    Bitmap pixels(int(reduced.width), int(reduced.height));
    {
        // The inner block ends the context's life before the bitmap it draws into is moved away.
        CGContext context(pixels);
        imageValue_->drawInRect(context, CGRectMake(0, 0, reduced.width, reduced.height));
    }
    // Scale 1 makes a point equal a pixel, so the new picture's size is the reduced size the limit
    // was compared with.
    setImageValue(std::make_shared<UIImage>(std::move(pixels), 1));
}

void FormImageElement::fetchValueIntoObject(Value& data) {
    // Without a key nothing is written; with a key but no picture, a nil value is written under
    // it.
    if (key().empty()) return;
    ::setValueForKey(data, key(), imageValue_ ? Value(imageValue_) : Value());
}

void FormImageElement::imagePickerController(UIImagePickerController&, const Value& info) {
    // Storing the picture and closing the picker may release the element, so it is held until the
    // method returns.
    auto keep = shared_from_this();
    const Value* image = info.isDictionary() ? info.asDictionary().find(UIImagePickerControllerOriginalImage) : nullptr;
    if (auto picture = image ? image->asObjectOf<UIImage>() : nullptr) {
        // The cell is told twice when the picture is too long, first of the full picture and then
        // of the reduced one.
        setImageValue(std::move(picture));
        reducedImageIfNeeded();
    } else {
        const Value* url = info.isDictionary() ? info.asDictionary().find(UIImagePickerControllerImageURL) : nullptr;
        logLine(LocalizedStrings::fillFormat("The picked file is not a readable picture: %@", {url ? *url : Value()}));
    }
    dismissImagePickerController();
}

void FormImageElement::imagePickerControllerDidCancel(UIImagePickerController&) { dismissImagePickerController(); }

// Forgetting the closed popover matters for the next dismissal, which would otherwise go to it and
// not to the picker.
void FormImageElement::popoverControllerDidDismissPopover(UIPopoverController&) { popoverController_.reset(); }
