/*
 * Builds the viewer's page, lays it out by hand, and connects it to its data controller, the
 * toolbar, the keyboard and the back button. initProperties() prepares the toolbar bits and hands
 * the viewer over as editor before viewDidLoad() builds the views and starts the download. From
 * then on the data controller drives the page through the SourceEditor calls, and layoutPage()
 * works out the frames afresh whenever the bounds or the comment box change. Observing the
 * keyboard and intercepting Back are set up as the screen appears, and the back step is removed as
 * it disappears.
 */
#include "Controller/TFS/SourceViewController.h"

#include <algorithm>
#include <cmath>

#include "Controller/TFS/SourceDataController.h"
#include "Controller/TFS/TFSScreenIds.h"
#include "forms/FormKeyboardChange.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace {

// Sizes in points. layoutPage() relies on one caption and two margins, 30 + 20 = 50, going with
// each text box.
constexpr double captionHeight = 30;
constexpr double margin = 10;
constexpr double commentHeight = 110;
// The text keeps a few lines however short the screen.
constexpr double minimumSourceHeight = 48;
// The page goes on this far below the screen, so the keyboard never hides the comment.
constexpr double keyboardRoom = 500;

// A missing parent or screen record counts as not source control, so the version-control buttons
// are then left out.
bool openedFromSourceControl(const ParentPtr& parent) {
    ScreenDataPtr from = parent ? parent->screen() : nullptr;
    return from && from->id == SCREEN_TFS_SOURCE_CONTROL_ID;
}

}  // namespace

void SourceViewController::initProperties() {
    if (screen() && openedFromSourceControl(parent())) {
        // A record without a bit vector gets one first; the three version-control buttons are then
        // added to whichever vector it has. This comes before the base call so that the base class
        // finds the bits complete.
        if (!screen()->buttonBits) screen()->buttonBits = BitManager::createButtonVector({40, 12});
        for (std::uint32_t button : {19u, 20u, 21u}) screen()->buttonBits->setBit(button);
    }
    BaseViewController::initProperties();
    // With a data controller of another type the cast gives null and no editor is set.
    if (auto data = std::dynamic_pointer_cast<SourceDataController>(dataController()))
        data->setEditor(std::static_pointer_cast<SourceViewController>(baseSelf()));
}

void SourceViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The views must exist before anything below: the hiding, the download and enableEdit() use
    // them without a null check.
    buildPage();
    setScrollViewSize();
    // A first title only: loadData() replaces it with the file's name when the row has one.
    setTitle(LocalizedStrings::getLocalizedString("Source"));
    // Made before the download starts, because a failed download reaches enableEdit(), which uses
    // the bar.
    keyboardBar_ = KeyboardBar::init();
    keyboardBar_->addDefault();
    if (!openedFromSourceControl(parent())) {
        commentlabel_->setHidden(true);
        comment_->setHidden(true);
    }
    dataController()->loadData(parent());
    enableEdit(false);
}

std::shared_ptr<UIView> SourceViewController::captionBar(const std::shared_ptr<UILabel>& label, const std::string& text) {
    auto bar = std::make_shared<UIView>();
    label->setText(text);
    // Without a current style the label keeps its default colours and font.
    if (auto style = currentStyle()) {
        bar->setBackgroundColor(style->toolbarColor());
        label->setTextColor(style->labelColor());
        label->setFont(style->labelFont());
    }
    bar->addSubview(label);
    return bar;
}

void SourceViewController::buildPage() {
    scrollView_ = std::make_shared<UIScrollView>(view()->bounds());
    view()->addSubview(scrollView_);

    sourceLabel_ = std::make_shared<UILabel>();
    sourceBar_ = captionBar(sourceLabel_, LocalizedStrings::getLocalizedString("Source"));
    source_ = std::make_shared<UITextView>();
    commentView_ = std::make_shared<UIView>();
    commentlabel_ = std::make_shared<UILabel>();
    commentBar_ = captionBar(commentlabel_, LocalizedStrings::getLocalizedString("Comment"));
    comment_ = std::make_shared<UITextView>();
    // Both boxes report to this viewer, so moving between them passes through the same begin and
    // end handlers.
    for (const auto& text : {source_, comment_}) {
        text->layer()->setBorderWidth(1.0);
        text->layer()->setBorderColor(UIColor::grayColor());
        text->setBackgroundColor(UIColor::whiteColor());
        if (auto style = currentStyle()) text->setFont(style->inputFont());
        text->setDelegate(std::static_pointer_cast<SourceViewController>(baseSelf()));
    }
    scrollView_->addSubview(sourceBar_);
    scrollView_->addSubview(source_);
    commentView_->addSubview(commentBar_);
    commentView_->addSubview(comment_);
    scrollView_->addSubview(commentView_);
    layoutPage();
}

void SourceViewController::viewWillLayoutSubviews() {
    BaseViewController::viewWillLayoutSubviews();
    // A layout pass can come before buildPage() has run, when there is nothing to place yet.
    if (scrollView_) layoutPage();
}

// The page fits the screen between the bars, beside the notch: the text above the comment box
// (or alone without one). Where the height is short (a phone held sideways) the comment gives
// up some of its height so that the text keeps the larger part.
void SourceViewController::layoutPage() {
    const CGRect bounds = view()->bounds();
    const double width = bounds.size.width;
    scrollView_->setFrame(bounds);
    // Only the container's hidden flag counts here; hiding comment_ alone would leave its space
    // reserved.
    const bool comments = !commentView_->isHidden();
    // For a height of 600 with comments, captions take 100 and room is 500. The comment gets
    // min(110, 200) = 110 and the text 390. At 300, room is 200, so the comment shrinks to 80 and
    // the text gets 120. Without comments at 600, the text gets 550.
    const double captions = (comments ? 2 : 1) * (captionHeight + 2 * margin);
    const double room = bounds.size.height - captions;
    const double commentText = comments ? std::min(commentHeight, std::floor(room * 0.4)) : 0;
    // On a very low screen the minimum wins and the page grows past the bottom: at a height of 150
    // the comment gets 20 and the text 48 instead of 30.
    const double sourceHeight = std::max(minimumSourceHeight, room - commentText);
    sourceBar_->setFrame(CGRectMake(0, 0, width, captionHeight));
    sourceLabel_->setFrame(CGRectMake(margin, 0, width - 2 * margin, captionHeight));
    source_->setFrame(CGRectMake(margin, captionHeight + margin, width - 2 * margin, sourceHeight));
    // Caption, margin, text, margin: with a text of 390 the comment part starts at 440.
    const double commentTop = captionHeight + 2 * margin + sourceHeight;
    commentView_->setFrame(CGRectMake(0, commentTop, width, captionHeight + commentText + margin));
    commentBar_->setFrame(CGRectMake(0, 0, width, captionHeight));
    commentlabel_->setFrame(CGRectMake(margin, 0, width - 2 * margin, captionHeight));
    // These coordinates are relative to commentView_, so they repeat the offsets of the upper box.
    comment_->setFrame(CGRectMake(margin, captionHeight + margin, width - 2 * margin, commentText));
    setScrollViewSize();
}

void SourceViewController::setScrollViewSize() {
    UINavigationController* navigation = navigationController();
    const CGRect frame = navigation ? navigation->view()->bounds() : view()->bounds();
    // As wide as the page itself, which stays beside the notch: it never scrolls sideways.
    const double width = scrollView_->bounds().size.width;
    // Taking the longer side gives the same scroll height in both orientations: 390 by 844 comes
    // to 1344 either way.
    scrollView_->setContentSize(CGSizeMake(width, std::max(frame.size.width, frame.size.height) + keyboardRoom));
}

void SourceViewController::hideComments() {
    // Hiding the container is what lets layoutPage() give its height to the text.
    commentView_->setHidden(true);
    comment_->setHidden(true);
}

void SourceViewController::showNotDownloaded() {
    // Also puts away the keyboard and empties its bar before the boxes' layout changes.
    enableEdit(false);
    hideComments();
    // Only a file of source control had actions to lose.
    sourceLabel_->setText(openedFromSourceControl(parent())
                              ? LocalizedStrings::getLocalizedString("Not downloaded: this file cannot be checked out or in.")
                              : LocalizedStrings::getLocalizedString("Not downloaded."));
    sourceLabel_->setAdjustsFontSizeToFitWidth(true);
    // The text takes the room of the comment box.
    view()->setNeedsLayout();
    // The bits live in the screen record, so they are cleared there first and the toolbar is told
    // afterwards; in the other order it would be told while the buttons were still set.
    if (screen() && screen()->buttonBits)
        for (std::uint32_t button : {19u, 20u, 21u}) screen()->buttonBits->resetBit(button);
    toolbarButtonsChanged();
}

void SourceViewController::enableEdit(bool enable) {
    editing_ = enable;
    source_->setEditable(enable);
    comment_->setEditable(enable);
    if (enable) {
        // The bar is given the fields and then reloaded, so that it works from the new list.
        keyboardBar_->setTextFields(getTextFields());
        keyboardBar_->reloadTextFields();
    } else {
        // The keyboard is dismissed before the bar loses the fields it serves.
        ViewTouch();
        keyboardBar_->clearTextFields();
    }
}

void SourceViewController::ViewTouch() {
    source_->resignFirstResponder();
    comment_->resignFirstResponder();
}

std::vector<UIViewPtr> SourceViewController::getTextFields() const { return {source_, comment_}; }

void SourceViewController::textViewDidBeginEditing(UITextView& textView) {
    // Tells the bar which of the two boxes is being typed in.
    keyboardBar_->setActiveTextField(textView.self());
    // Keys already up do not move for the other box: the page shows it itself.
    scrollView_->keepTypingInView();
}

void SourceViewController::keyboardChanged(const NSNotification& notification) {
    if (scrollView_) makeRoomForKeys(scrollView_, FormKeyboardChange::from(notification));
}

// The keyboard has gone (or moves to the other box, which scrolls again): the page's top.
void SourceViewController::textViewDidEndEditing(UITextView&) { scrollView_->setContentOffset(CGPointMake(0, 0), true); }

void SourceViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    followKeyboard(std::static_pointer_cast<SourceViewController>(baseSelf()), true, &SourceViewController::keyboardChanged);
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    // If the keyboard went away while this screen was covered, the scroll view may still hold its
    // old frame; clearing it gives that room back. With the keys still up, the frame is kept.
    if (scrollView_ && !(window && window->keyboard().isVisible())) scrollView_->setKeysFrame(std::nullopt);
}

// Back goes through the data controller while this viewer is on top.
void SourceViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    // The navigation controller keeps the step, so it holds the viewer weakly and does not prolong
    // its life.
    std::weak_ptr<SourceViewController> weak = std::static_pointer_cast<SourceViewController>(baseSelf());
    navigation->setBackStep([weak](UINavigationController& stack) {
        auto viewer = weak.lock();
        auto data = viewer ? std::dynamic_pointer_cast<SourceDataController>(viewer->dataController()) : nullptr;
        // With no data controller to ask, Back simply pops, so the user is not stuck on the
        // screen.
        if (!data) {
            stack.popViewControllerAnimated(true);
            return;
        }
        // The pop may wait for an answer to the alert, so the viewer and its navigation controller
        // are looked up again when it runs.
        data->confirmLeaving([weak] {
            auto leaving = weak.lock();
            if (UINavigationController* navigation = leaving ? leaving->navigationController() : nullptr)
                navigation->popViewControllerAnimated(true);
        });
    });
}

void SourceViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    ViewTouch();
    // The step belongs to the shared navigation controller; left in place, it would answer Back
    // for the next screen too.
    if (UINavigationController* navigation = navigationController()) navigation->setBackStep(nullptr);
}
