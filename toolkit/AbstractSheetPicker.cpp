/*
 * Builds a panel with a toolbar above a wheel, shows it in a popover on a pad and in an action
 * sheet elsewhere, and reports the outcome to a target. Subclasses supply the wheel and the
 * success report; the versions here raise. initWithTarget has to run before showSheetPicker, since
 * it stores the origin, makes the Done and Cancel buttons and takes the reference by which the
 * picker keeps itself alive. Done and Cancel report first and dismiss afterwards, while custom
 * buttons that close the picker dismiss first and act afterwards. Dismissal lets go of the
 * presenter and of that self-reference, so methods that lead to it hold a local one until they
 * return.
 */
#include "toolkit/AbstractSheetPicker.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace {

constexpr double kTitleWidth = 180;
constexpr double kTitleHeight = 30;
constexpr double kSideStripWidth = 8;
constexpr const char* kAbstractClassMessage =
    "This is an abstract class, you must use a subclass of AbstractSheetPicker (like SheetStringPicker)";

}  // namespace

// Either cast gives null when the view is of another kind or no panel was ever built, and its step
// is then skipped.
AbstractSheetPicker::~AbstractSheetPicker() {
    // The panel may outlive the picker while it slides away: it reports to nobody then.
    if (auto wheel = std::dynamic_pointer_cast<UIPickerView>(pickerView_)) {
        wheel->setDelegate({});
        wheel->setDataSource({});
    }
    if (auto control = std::dynamic_pointer_cast<UIControl>(pickerView_)) control->removeAllTargets();
    target_.reset();
}

// Needs a shared_ptr that already owns the picker, so a constructor can't call it. Handlers
// capture this weak form because the picker owns the toolbar and its buttons: a strong capture
// would close a cycle.
std::weak_ptr<AbstractSheetPicker> AbstractSheetPicker::weakSelf() {
    return std::static_pointer_cast<AbstractSheetPicker>(shared_from_this());
}

// The origin must hold a bar button item or a view, and only the matching member is set; anything
// else raises before the buttons are made. The target is held weakly, so the caller has to keep it
// alive to hear the result.
void AbstractSheetPicker::initWithTarget(std::weak_ptr<Object> target, std::string successAction, std::string cancelAction,
                                         const Value& origin) {
    target_ = std::move(target);
    successAction_ = std::move(successAction);
    cancelAction_ = std::move(cancelAction);
    presentFromRect_ = CGRectZero;
    popoverBackgroundViewClass_ = {};
    if (auto item = origin.asObjectOf<UIBarButtonItem>()) barButtonItem_ = item;
    else if (auto view = origin.asObjectOf<UIView>()) containerView_ = view;
    else raise(stringWithFormat("Invalid origin provided to SheetPicker ( %@ )", origin));
    // Replaces whatever buttons were set earlier, so custom Done and Cancel items have to be set
    // after this call.
    doneBarButtonItem_ = createButtonWithType(UIBarButtonSystemItem::Done, &AbstractSheetPicker::actionPickerDone);
    cancelBarButtonItem_ = createButtonWithType(UIBarButtonSystemItem::Cancel, &AbstractSheetPicker::actionPickerCancel);
    // A deliberate cycle: the caller may drop its pointer while the panel is up. dismissPicker and
    // popoverControllerDidDismissPopover break it.
    selfReference_ = shared_from_this();
}

CGSize AbstractSheetPicker::viewSize() {
    if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) return {320, 320};
    return UIScreen::mainScreen().bounds().size;
}

double AbstractSheetPicker::panelWidth() {
    const double usual = viewSize().width;
    if (UIDevice::currentDevice().userInterfaceIdiom() != UIUserInterfaceIdiom::Pad) return usual;
    // A popover on a pad can be wider, as far as a third of the screen's width past the usual.
    const double widest = usual + UIScreen::mainScreen().bounds().size.width / 3;
    // On a screen 768 wide with a usual width of 320, the widest is 320 + 256 = 576: a need of 200
    // gives 320, one of 400 stays 400, and one of 700 is cut to 576.
    return std::clamp(widthNeededOnPad(), usual, widest);
}

// Accepts the same two kinds as initWithTarget, so a caller can test an origin without risking the
// exception.
bool AbstractSheetPicker::isValidOrigin(const Value& origin) {
    return origin.asObjectOf<UIBarButtonItem>() != nullptr || origin.asObjectOf<UIView>() != nullptr;
}

bool AbstractSheetPicker::isViewPortrait() {
    return UIInterfaceOrientationIsPortrait(UIApplication::sharedApplication().statusBarOrientation());
}

// The bar button item wins if both members are set. With both cleared the result is a nil value,
// which the Done and Cancel reports then pass on as the origin.
Value AbstractSheetPicker::storedOrigin() const {
    if (barButtonItem_) return Value(barButtonItem_);
    if (containerView_) return Value(containerView_);
    return Value();
}

void AbstractSheetPicker::raise(const std::string& reason) { NSException::raise(NSInternalInconsistencyException, reason); }

// Only builds the text; raising is left to the caller. A target that is already gone and an empty
// action both read "(null)".
std::string AbstractSheetPicker::invalidTargetActionMessage(const std::weak_ptr<Object>& target, const std::string& action) {
    auto strong = target.lock();
    const std::string className = strong ? strong->className() : "(null)";
    const std::string selector = action.empty() ? "(null)" : action;
    return stringWithFormat("Invalid target/action ( %s / %s ) combination used for SheetPicker", className, selector);
}

// Building the panel ---------------------------------------------------------------------------

void AbstractSheetPicker::showSheetPicker() {
    const CGSize size = {panelWidth(), kPanelHeight};
    auto panel = std::make_shared<UIView>(CGRectMake(0, 0, size.width, kPanelHeight));
    // The toolbar takes the title and the buttons as they are now; setting others later doesn't
    // change a panel already built.
    toolbar_ = createPickerToolbarWithTitle(title_);
    // A phone's sheet is as wide as the screen, also once it turns: the bar, the strips and
    // the wheel go with the panel's width.
    toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    panel->addSubview(toolbar_);

    // Strips at both edges in the bar's colour, behind everything, down to the bottom.
    const double top = toolbar_->frame().origin.y;
    // For a panel 320 wide the strips start at 0 and 312.
    for (double x : {0.0, size.width - kSideStripWidth}) {
        auto strip = std::make_shared<UIToolbar>(CGRectMake(x, top, kSideStripWidth, kPanelHeight - top));
        strip->setBarTintColor(toolbar_->barTintColor());
        // Only the right strip has x above 0. The flexible left margin keeps it at the right edge
        // when the panel widens; the left one stays put without help.
        if (x > 0) strip->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
        panel->insertSubview(strip, 0);
    }

    // Kept in a member because customButtonPressed moves this wheel and the destructor detaches
    // it. A subclass that returns null ends here, before anything is presented.
    pickerView_ = configuredPickerView();
    if (!pickerView_) raise("Picker view failed to instantiate, perhaps you have invalid component data.");
    // Rows turning past the wheel's edges stay off the toolbar it overlaps.
    pickerView_->setClipsToBounds(true);
    // Adds to the subclass's own resizing flags instead of replacing them.
    pickerView_->setAutoresizingMask(pickerView_->autoresizingMask() | UIViewAutoresizingFlexibleWidth);
    panel->addSubview(pickerView_);
    presentPickerForView(panel);
}

// Items run from left to right: Cancel unless hidden, the custom buttons, a space, the title with
// a second space, then Done. The two flexible spaces share the free room on both sides of the
// title; without a title the single one pushes Done to the right edge.
std::shared_ptr<UIToolbar> AbstractSheetPicker::createPickerToolbarWithTitle(const std::optional<std::string>& title) {
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 0, panelWidth(), kToolbarHeight));
    toolbar->setBarStyle(UIBarStyle::Default);
    std::vector<UIBarButtonItemPtr> items;
    if (!hideCancel_) items.push_back(cancelBarButtonItem_);
    for (std::size_t index = 0; index < customButtons_.size(); ++index) {
        std::weak_ptr<AbstractSheetPicker> weak = weakSelf();
        auto button = UIBarButtonItem::initWithTitle(customButtons_[index].buttonTitle, UIBarButtonItemStyle::Plain,
                                                     [weak](UIBarButtonItem& sender) {
                                                         if (auto picker = weak.lock()) picker->customButtonPressed(sender);
                                                     });
        // The tag is the index into customButtons_, and customButtonForTag looks the button up by
        // it again. The list must therefore keep its order while the toolbar is in use.
        button->setTag(std::int64_t(index));
        items.push_back(button);
    }
    auto flexible = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, {});
    items.push_back(flexible);
    // The plain title decides whether there is a label at all, even when an attributed title is
    // set.
    if (title) {
        items.push_back(createToolbarLabelWithTitle(*title, titleTextAttributes_, attributedTitle_));
        items.push_back(flexible);
    }
    items.push_back(doneBarButtonItem_);
    toolbar->setItems(std::move(items));
    return toolbar;
}

// Attributes come first and are applied to the plain title; otherwise the attributed title
// replaces the plain one altogether; with neither, the title is drawn in bold black at size 16.
UIBarButtonItemPtr AbstractSheetPicker::createToolbarLabelWithTitle(const std::string& title,
                                                                    const std::optional<NSTextAttributes>& attributes,
                                                                    const std::optional<NSAttributedString>& attributedTitle) {
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, kTitleWidth, kTitleHeight));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    if (attributes) {
        label->setAttributedText(NSAttributedString(title, *attributes));
    } else if (attributedTitle) {
        label->setAttributedText(*attributedTitle);
    } else {
        label->setTextColor(UIColor::blackColor());
        label->setFont(UIFont::boldSystemFontOfSize(16));
        label->setText(title);
    }
    // A short title gets a label just wide enough; a long one is cut at the full width.
    const double width = label->sizeThatFits({kTitleWidth, kTitleHeight}).width;
    // A measured width of 95 narrows the label to 95; one of 180 or more leaves it at 180.
    if (width < kTitleWidth) label->setFrame(CGRectMake(0, 0, width, kTitleHeight));
    return UIBarButtonItem::initWithCustomView(label);
}

UIBarButtonItemPtr AbstractSheetPicker::createButtonWithType(UIBarButtonSystemItem type, void (AbstractSheetPicker::*action)()) {
    auto item = UIBarButtonItem::initWithBarButtonSystemItem(type, {});
    wireItem(item, action);
    return item;
}

// An item whose custom view is a UIButton gets the handler on that button, since the button takes
// the touches itself; other items get it as their own action. Either way a press after the picker
// has gone does nothing, and the locked pointer keeps the picker alive while the action runs.
void AbstractSheetPicker::wireItem(const UIBarButtonItemPtr& item, void (AbstractSheetPicker::*action)()) {
    std::weak_ptr<AbstractSheetPicker> weak = weakSelf();
    if (auto button = std::dynamic_pointer_cast<UIButton>(item->customView())) {
        button->addTarget([weak, action](UIControl&) {
            if (auto picker = weak.lock()) (picker.get()->*action)();
        }, UIControlEventTouchUpInside);
        return;
    }
    item->setAction([weak, action](UIBarButtonItem&) {
        if (auto picker = weak.lock()) (picker.get()->*action)();
    });
}

// Wiring has to come before the move, which leaves the parameter empty. The new item shows in the
// next toolbar built.
void AbstractSheetPicker::setDoneButton(UIBarButtonItemPtr item) {
    if (item) wireItem(item, &AbstractSheetPicker::actionPickerDone);
    doneBarButtonItem_ = std::move(item);
}

void AbstractSheetPicker::setCancelButton(UIBarButtonItemPtr item) {
    if (item) wireItem(item, &AbstractSheetPicker::actionPickerCancel);
    cancelBarButtonItem_ = std::move(item);
}

// Presentation ---------------------------------------------------------------------------------

void AbstractSheetPicker::presentPickerForView(const UIViewPtr& view) {
    presentFromRect_ = view->frame();
    // The same device test as in viewSize and panelWidth, so the panel's width suits the presenter
    // chosen here.
    if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) configureAndPresentPopoverForView(view);
    else configureAndPresentActionSheetForView(view);
}

void AbstractSheetPicker::configureAndPresentActionSheetForView(const UIViewPtr& view) {
    // Held in a member so that dismissPicker can find the sheet again.
    actionSheet_ = PickerActionSheet::initWithView(view);
    presentActionSheet(actionSheet_);
}

void AbstractSheetPicker::presentActionSheet(const PickerActionSheetPtr& actionSheet) {
    NSParameterAssert(actionSheet != NULL);
    // A view origin isn't handed to the sheet; it serves as the popover's anchor and as the origin
    // in the reports.
    if (barButtonItem_) actionSheet->showFromBarButtonItem(barButtonItem_.get(), true);
    else actionSheet->showInContainerView();
}

void AbstractSheetPicker::configureAndPresentPopoverForView(const UIViewPtr& view) {
    auto content = std::make_shared<UIViewController>();
    content->setView(view);
    popOverController_ = UIPopoverController::initWithContentViewController(content);
    // Through the delegate the picker learns that the popover was dismissed, which
    // popoverControllerDidDismissPopover treats as a cancel.
    popOverController_->setDelegate(std::static_pointer_cast<AbstractSheetPicker>(shared_from_this()));
    if (popoverBackgroundViewClass_) popOverController_->setPopoverBackgroundViewClass(popoverBackgroundViewClass_);
    // The size comes from the finished panel and so includes any extra width that panelWidth
    // allowed.
    popOverController_->setPopoverContentSize(view->frame().size);
    presentPopover(popOverController_);
}

void AbstractSheetPicker::presentPopover(const UIPopoverControllerPtr& popover) {
    NSParameterAssert(popover != NULL);
    if (barButtonItem_) {
        popover->presentPopoverFromBarButtonItem(*barButtonItem_, UIPopoverArrowDirectionAny, true);
        return;
    }
    if (containerView_) {
        popover->presentPopoverFromRect(containerView_->bounds(), containerView_.get(), UIPopoverArrowDirectionAny, true);
        return;
    }
    // Both origins cleared after initialisation: the middle of the screen.
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // Without a key window and a root view controller there is nothing to anchor to, and no
    // popover is shown.
    if (!root) return;
    CGRect bounds = root->view()->bounds();
    // The anchor is a single point in size: bounds of 1024 by 768 give a 1 by 1 rectangle at (512,
    // 384).
    popover->presentPopoverFromRect(CGRectMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds), 1, 1), root->view(),
                                    UIPopoverArrowDirectionAny, true);
}

// Buttons and dismissal ------------------------------------------------------------------------

void AbstractSheetPicker::actionPickerDone() {
    // dismissPicker drops the self-reference, which may be the last owner; this one keeps the
    // members valid until the method returns. The target is told first, while the panel is still
    // up, and an exception from the report leaves the picker undismissed.
    auto keep = shared_from_this();
    notifyTargetDidSucceedWithAction(target_, successAction_, storedOrigin());
    dismissPicker();
}

// Same order and same need for a local reference as in actionPickerDone.
// hidePickerWithCancelAction comes through here too, without a button handler holding the picker.
void AbstractSheetPicker::actionPickerCancel() {
    auto keep = shared_from_this();
    notifyTargetDidCancelWithAction(target_, cancelAction_, storedOrigin());
    dismissPicker();
}

void AbstractSheetPicker::hidePickerWithCancelAction() { actionPickerCancel(); }

// Closes the panel without telling the target. A second call finds both presenters empty and
// changes nothing. Once it returns the picker may be destroyed, so a caller that still needs
// members must hold its own reference.
void AbstractSheetPicker::dismissPicker() {
    auto keep = shared_from_this();
    if (actionSheet_) actionSheet_->dismissWithClickedButtonIndex(0, true);
    else if (popOverController_ && popOverController_->isPopoverVisible()) popOverController_->dismissPopoverAnimated(true);
    actionSheet_.reset();
    popOverController_.reset();
    selfReference_.reset();
}

// The popover has already closed by now, so this reports a cancel and clears the members without
// going through dismissPicker.
void AbstractSheetPicker::popoverControllerDidDismissPopover(UIPopoverController&) {
    auto keep = shared_from_this();
    notifyTargetDidCancelWithAction(target_, cancelAction_, storedOrigin());
    // The popover keeps itself alive until this call returns; the picker goes when `keep` does.
    popOverController_.reset();
    selfReference_.reset();
}

// No return is needed, since raise leaves by an exception. A subclass has to override this before
// showSheetPicker can work.
UIViewPtr AbstractSheetPicker::configuredPickerView() { raise(kAbstractClassMessage); }

// Has no default because only a subclass knows what its wheel has selected; pressing Done without
// an override raises.
void AbstractSheetPicker::notifyTargetDidSucceedWithAction(std::weak_ptr<Object>, const std::string&, const Value&) {
    raise(kAbstractClassMessage);
}

// Cancelling needs no listener: a target that has gone, an empty action or a target that doesn't
// respond to it ends the report quietly. The locked pointer keeps the target alive during the
// call.
void AbstractSheetPicker::notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action,
                                                          const Value& origin) {
    auto strong = target.lock();
    if (!strong || action.empty() || !respondsToSelector(*strong, action)) return;
    performSelector(*strong, action, origin);
}

// Custom buttons -------------------------------------------------------------------------------

void AbstractSheetPicker::addCustomButtonWithTitle(std::string title, std::variant<Value, NSTimeZone> value) {
    // A nil value stands for row 0.
    if (auto plain = std::get_if<Value>(&value); plain && plain->isNil()) value = Value(0);
    // The initialisers go by position: title, kind of action, value, selector, target, block.
    // Parts that a kind doesn't use stay empty or zero.
    customButtons_.push_back({std::move(title), SetValue, std::move(value), {}, {}, {}});
}

// Target and selector aren't checked here but when the button is pressed, as the target may be
// gone by then.
void AbstractSheetPicker::addCustomButtonWithTitle(std::string title, std::weak_ptr<Object> target, std::string selector) {
    customButtons_.push_back({std::move(title), SendSelector, Value(0), std::move(selector), std::move(target), {}});
}

void AbstractSheetPicker::addCustomButtonWithTitle(std::string title, std::function<void()> actionBlock) {
    // Keeps the stored block callable, since calling an empty std::function throws.
    if (!actionBlock) actionBlock = [] {};
    customButtons_.push_back({std::move(title), RunBlock, Value(0), {}, {}, std::move(actionBlock)});
}

// The sign is tested before the cast, which would turn a negative tag into a huge index. With two
// buttons, tags 0 and 1 pass and 2 raises. The reference points into the list and holds only until
// the list changes.
AbstractSheetPicker::CustomButton& AbstractSheetPicker::customButtonForTag(std::int64_t tag) {
    if (tag < 0 || std::size_t(tag) >= customButtons_.size())
        raise(stringWithFormat("Bad custom button tag: %ld, custom button count: %lu", tag, customButtons_.size()));
    return customButtons_[std::size_t(tag)];
}

// The picker is closed before the action runs, so the action may put up another panel. Working on
// a copy also keeps the button intact if that action adds to the list and makes it reallocate.
void AbstractSheetPicker::performClosingCustomButton(const CustomButton& pressed) {
    auto keep = shared_from_this();
    const CustomButton button = pressed;  // the list goes with the picker
    dismissPicker();
    if (button.buttonAction == SendSelector) {
        auto target = button.buttonActionTarget.lock();
        // Called without an argument, unlike the cancel report, which passes the origin. A missing
        // or unresponsive target is skipped, though the picker has closed all the same.
        if (target && respondsToSelector(*target, button.selector)) performSelector(*target, button.selector);
    } else if (button.block) {
        button.block();
    }
}

// Setting a value leaves the panel open; the other two kinds close it.
void AbstractSheetPicker::customButtonPressed(UIBarButtonItem& sender) {
    CustomButton& button = customButtonForTag(sender.tag());
    switch (button.buttonAction) {
    case SetValue: {
        if (!pickerView_) raise("PickerView is invalid");
        auto wheel = std::dynamic_pointer_cast<UIPickerView>(pickerView_);
        // Subclasses whose view isn't a UIPickerView have to override this method to offer buttons
        // that set a value.
        if (!wheel) raise("customButtonPressed not overridden, cannot interact with subclassed pickerView");
        const Value* value = std::get_if<Value>(&button.buttonValue);
        // A time zone has no row number here and selects row 0; a subclass that stores time zones
        // needs its own handling.
        const std::int64_t row = value ? value->intValue() : 0;
        wheel->selectRow(row, 0, true);
        // Selecting a row from code doesn't notify the delegate, so a picker that is its own
        // delegate is told directly; otherwise it would go on holding the old row. The cast gives
        // null for pickers that aren't delegates.
        if (auto delegate = dynamic_cast<UIPickerViewDelegate*>(this)) delegate->didSelectRow(*wheel, row, 0);
        return;
    }
    case SendSelector:
    case RunBlock: performClosingCustomButton(button); return;
    default: raise("Unknown action type");
    }
}
