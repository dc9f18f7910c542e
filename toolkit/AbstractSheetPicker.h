#pragma once

// The common base of the modal pickers: a panel 260 points high with a toolbar on top
// (Cancel, the custom buttons, a title, Done) over a picker view that a subclass supplies. On
// a phone the panel slides up from the bottom over a dimmed screen, in a window of its own
// (PickerActionSheet); on a pad it stands in a popover pointing at the control that opened
// it. Done reports the value and Cancel a cancellation, each before the panel starts to
// close; custom buttons set the picker to a value, send an action to a target, or run a block.
// The phone's sheet stays up through a turn, laid out for the turned screen, with what was
// chosen on it.
//
// Targets and actions: the target is held weakly and its actions are found by name in its
// action table (see ActionTable.h). An action of one argument receives it as it is; one of
// several arguments receives them as one array, in order (the value first, the origin last).
//
// A picker keeps itself from initialisation until it is dismissed, so that a caller may show
// one without holding it. Caller errors raise NSInternalInconsistencyException.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/Object.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIView.h"
#include "toolkit/PickerActionSheet.h"

class AbstractSheetPicker;
using AbstractSheetPickerPtr = std::shared_ptr<AbstractSheetPicker>;

class AbstractSheetPicker : public Object, public UIPopoverControllerDelegate {
public:
    // What a custom button does ("buttonAction").
    enum CustomButtonAction : std::int64_t { SetValue = 0, SendSelector = 1, RunBlock = 2 };

    // One custom button, in the order added; the fields are the button dictionary's keys.
    struct CustomButton {
        std::string buttonTitle;
        std::int64_t buttonAction = SetValue;
        // SetValue: a row index, a date, or a time zone (the time-zone picker's).
        std::variant<Value, NSTimeZone> buttonValue = Value(0);
        // SendSelector: the action's name and its target (not kept alive by the button).
        std::string selector;
        std::weak_ptr<Object> buttonActionTarget;
        // RunBlock.
        std::function<void()> block;
    };

    static constexpr double kPanelHeight = 260;
    static constexpr double kToolbarHeight = 44;

    ~AbstractSheetPicker() override;

    std::string className() const override { return "AbstractSheetPicker"; }

    bool hideCancel() const { return hideCancel_; }
    void setHideCancel(bool hide) { hideCancel_ = hide; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<NSTextAttributes>& titleTextAttributes() const { return titleTextAttributes_; }
    void setTitleTextAttributes(std::optional<NSTextAttributes> attributes) { titleTextAttributes_ = std::move(attributes); }
    const std::optional<NSAttributedString>& attributedTitle() const { return attributedTitle_; }
    void setAttributedTitle(std::optional<NSAttributedString> title) { attributedTitle_ = std::move(title); }

    // The class of the pad popover's backdrop, handed to the popover when set; Nil: the
    // popover's own.
    const Class<UIPopoverBackgroundView>& popoverBackgroundViewClass() const { return popoverBackgroundViewClass_; }
    void setPopoverBackgroundViewClass(Class<UIPopoverBackgroundView> backgroundViewClass) {
        popoverBackgroundViewClass_ = std::move(backgroundViewClass);
    }

    // Built at each presentation.
    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const UIViewPtr& pickerView() const { return pickerView_; }
    std::vector<CustomButton>& customButtons() { return customButtons_; }

    // The origin: a bar button item or a view.
    const UIBarButtonItemPtr& barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(UIBarButtonItemPtr item) { barButtonItem_ = std::move(item); }
    const UIViewPtr& containerView() const { return containerView_; }
    void setContainerView(UIViewPtr view) { containerView_ = std::move(view); }
    const UIBarButtonItemPtr& doneBarButtonItem() const { return doneBarButtonItem_; }
    const UIBarButtonItemPtr& cancelBarButtonItem() const { return cancelBarButtonItem_; }

    std::weak_ptr<Object> target() const { return target_; }
    const std::string& successAction() const { return successAction_; }
    const std::string& cancelAction() const { return cancelAction_; }

    // The bottom sheet while shown on a phone; the popover while shown on a pad.
    const PickerActionSheetPtr& actionSheet() const { return actionSheet_; }
    const UIPopoverControllerPtr& popOverController() const { return popOverController_; }
    // The picker itself until it is dismissed.
    const std::shared_ptr<Object>& selfReference() const { return selfReference_; }
    // Zero until presentation, then the panel's frame.
    CGRect presentFromRect() const { return presentFromRect_; }
    // 320 x 320 on a pad, else the main screen's size.
    static CGSize viewSize();
    // The panel's width: the screen's on a phone; on a pad 320 points, or what the picker's
    // rows need when that is more.
    double panelWidth();
    // Where every kind of picker puts its wheel in the panel: over the bottom 4 points of the
    // toolbar, ending 4 points above the panel's bottom.
    CGRect wheelFrame() { return CGRectMake(0, 40, panelWidth(), 216); }

    // Builds the panel and presents it. What shapes the toolbar is read here.
    void showSheetPicker();

    void addCustomButtonWithTitle(std::string title, std::variant<Value, NSTimeZone> value);
    void addCustomButtonWithTitle(std::string title, std::weak_ptr<Object> target, std::string selector);
    void addCustomButtonWithTitle(std::string title, std::function<void()> actionBlock);

    // The caller's own Done or Cancel item; a UIButton as its custom view is wired to it.
    void setDoneButton(UIBarButtonItemPtr item);
    void setCancelButton(UIBarButtonItemPtr item);

    // The same as pressing Cancel.
    void hidePickerWithCancelAction();
    // Closes the panel without telling anybody.
    void dismissPicker();
    // The bar button item if there is one, else the view.
    Value storedOrigin() const;
    static bool isValidOrigin(const Value& origin);
    static bool isViewPortrait();

    // The toolbar's buttons.
    void actionPickerDone();
    void actionPickerCancel();
    virtual void customButtonPressed(UIBarButtonItem& sender);

    void popoverControllerDidDismissPopover(UIPopoverController& popover) override;

protected:
    AbstractSheetPicker() = default;
    // The initialiser's work, once the picker is held by a shared pointer.
    void initWithTarget(std::weak_ptr<Object> target, std::string successAction, std::string cancelAction,
                        const Value& origin);

    // The subclass's picker view, placed in panel coordinates below the toolbar.
    virtual UIViewPtr configuredPickerView();
    // The width the wheel's rows need on a pad; 0: the panel's usual width is enough.
    virtual double widthNeededOnPad() { return 0; }
    virtual void notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin);
    // Sends the cancel action with the origin when the target answers it.
    virtual void notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin);

    // The custom button a tag names; raises for a bad tag.
    CustomButton& customButtonForTag(std::int64_t tag);
    // Kinds 1 and 2: close the panel, then act.
    void performClosingCustomButton(const CustomButton& button);
    [[noreturn]] static void raise(const std::string& reason);
    // "Invalid target/action ( ... / ... ) combination used for SheetPicker".
    static std::string invalidTargetActionMessage(const std::weak_ptr<Object>& target, const std::string& action);

private:
    std::shared_ptr<UIToolbar> createPickerToolbarWithTitle(const std::optional<std::string>& title);
    UIBarButtonItemPtr createToolbarLabelWithTitle(const std::string& title, const std::optional<NSTextAttributes>& attributes,
                                                   const std::optional<NSAttributedString>& attributedTitle);
    UIBarButtonItemPtr createButtonWithType(UIBarButtonSystemItem type, void (AbstractSheetPicker::*action)());
    void wireItem(const UIBarButtonItemPtr& item, void (AbstractSheetPicker::*action)());
    void presentPickerForView(const UIViewPtr& view);
    void configureAndPresentActionSheetForView(const UIViewPtr& view);
    void presentActionSheet(const PickerActionSheetPtr& actionSheet);
    void configureAndPresentPopoverForView(const UIViewPtr& view);
    void presentPopover(const UIPopoverControllerPtr& popover);
    std::weak_ptr<AbstractSheetPicker> weakSelf();

    bool hideCancel_ = false;
    std::shared_ptr<UIToolbar> toolbar_;
    std::optional<std::string> title_;
    UIViewPtr pickerView_;
    std::vector<CustomButton> customButtons_;
    std::optional<NSTextAttributes> titleTextAttributes_;
    std::optional<NSAttributedString> attributedTitle_;
    Class<UIPopoverBackgroundView> popoverBackgroundViewClass_;
    UIBarButtonItemPtr barButtonItem_;
    UIBarButtonItemPtr doneBarButtonItem_;
    UIBarButtonItemPtr cancelBarButtonItem_;
    UIViewPtr containerView_;
    std::weak_ptr<Object> target_;
    std::string successAction_;
    std::string cancelAction_;
    PickerActionSheetPtr actionSheet_;
    UIPopoverControllerPtr popOverController_;
    std::shared_ptr<Object> selfReference_;
    CGRect presentFromRect_ = CGRectZero;
};
