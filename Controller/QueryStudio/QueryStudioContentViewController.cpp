/*
 * Builds one studio tab in code: two rows of controls, the SQL editor, a result bar and the result
 * text, all in one scroll view. Layout is the hub: keyboard changes, edits and caret moves merely
 * mark the view for layout, and layoutControls then sets the frames and ends in keepCaretInView,
 * which settles the bottom inset and the scroll offset. typingFrom_ carries the offset from before
 * typing across those passes. The studio drives the page height through setContentSize, and the
 * tab hands execution, tables and navigation back to the studio.
 */
#include "Controller/QueryStudio/QueryStudioContentViewController.h"

#include <algorithm>

#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "forms/FormKeyboardChange.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "toolkit/ThemedLabelStyle.h"

namespace {

constexpr double kMargin = 8;
constexpr double kRowHeight = 40;
constexpr double kResultBarHeight = 36;
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;

// The tab's view is placed by the tab strip, outside any controller containment: it lays out
// the tab's controls itself whenever its size changes.
class PageView : public UIView {
public:
    PageView(CGRect frame, std::function<void()> layout) : UIView(frame), layout_(std::move(layout)) {}
    void layoutSubviews() override {
        UIView::layoutSubviews();
        if (layout_) layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace

QueryStudioContentViewControllerPtr QueryStudioContentViewController::initWithParent(
    const std::shared_ptr<QueryStudioViewController>& parent) {
    auto tab = std::make_shared<QueryStudioContentViewController>();
    tab->queryStudioViewController_ = parent;
    return tab;
}

QueryStudioContentViewController::~QueryStudioContentViewController() {
    // Observers are registered under this object's address, so they have to be gone before the
    // address is.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // A tab whose view never loaded has no bar.
    if (keyboardBar_) keyboardBar_->clearTextFields();
}

// Controls ------------------------------------------------------------------------------------

ThemedButtonPtr QueryStudioContentViewController::makeButton(const std::string& title, std::int64_t tag,
                                                              void (QueryStudioContentViewController::*action)(UIControl&)) {
    ThemedButtonPtr button = ThemedButton::initWithTitle(title);
    button->setTag(tag);
    // The tab owns the button and the button owns its handler, so a strong pointer captured here
    // would close a cycle and keep the tab alive for good.
    std::weak_ptr<QueryStudioContentViewController> weak = std::static_pointer_cast<QueryStudioContentViewController>(self());
    button->addTarget(
        [weak, action](UIControl& sender) {
            if (auto tab = weak.lock()) ((*tab).*action)(sender);
        },
        UIControlEventTouchUpInside);
    return button;
}

std::shared_ptr<UILabel> QueryStudioContentViewController::makeLabel(const std::string& text) {
    auto label = std::make_shared<UILabel>();
    label->setText(text);
    label->setBackgroundColor(UIColor::clearColor());
    if (ThemePtr theme = currentTheme()) {
        label->setTextColor(theme->labelColor());
        label->setFont(theme->labelFont());
    }
    return label;
}

void QueryStudioContentViewController::loadView() {
    std::weak_ptr<QueryStudioContentViewController> weak = std::static_pointer_cast<QueryStudioContentViewController>(self());
    // A layout pass can come before viewDidLoad has built the controls; the scrollView_ test lets
    // it go by instead of reaching null members.
    auto page = std::make_shared<PageView>(UIScreen::mainScreen().bounds(), [weak] {
        if (auto tab = weak.lock(); tab && tab->scrollView_) tab->layoutControls();
    });
    page->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(page);
}

void QueryStudioContentViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    buildControls();
    // There is no result to show as a table yet; Clear returns the button to this state.
    tableButton_->setHidden(true);
    keyboardBar_ = KeyboardBar::init();
    keyboardBar_->setDelegate(std::static_pointer_cast<QueryStudioContentViewController>(self()));
    // Only the editor joins the bar's list, not the read-only result. The list has to be set
    // before reloadTextFields, which works through it.
    keyboardBar_->setTextFields({query_});
    keyboardBar_->reloadTextFields();
    followKeyboard(std::static_pointer_cast<QueryStudioContentViewController>(self()), true,
                   &QueryStudioContentViewController::keyboardChanged);
    layoutControls();
}

void QueryStudioContentViewController::buildControls() {
    // The theme may be null, so its uses below are guarded; without one the views keep their
    // default colours and fonts.
    ThemePtr theme = currentTheme();
    scrollView_ = std::make_shared<UIScrollView>(view()->bounds());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(scrollView_);
    if (theme) view()->setBackgroundColor(theme->BackColor());

    executeBar_ = std::make_shared<UIView>();
    resultBar_ = std::make_shared<UIView>();
    if (theme) {
        executeBar_->setBackgroundColor(theme->toolbarColor());
        resultBar_->setBackgroundColor(theme->toolbarColor());
    }
    backButton_ = makeButton(LocalizedStrings::getLocalizedString("Back"), backButtonTag, &QueryStudioContentViewController::BackButtonTouch);
    clearButton_ = makeButton(LocalizedStrings::getLocalizedString("Clear"), clearButtonTag, &QueryStudioContentViewController::ClearButtonTouch);
    executeButton_ =
        makeButton(LocalizedStrings::getLocalizedString("Execute"), executeButtonTag, &QueryStudioContentViewController::ExecuteButtonTouch);
    tableButton_ = makeButton(LocalizedStrings::getLocalizedString("Table"), tableButtonTag, &QueryStudioContentViewController::TableButtonTouch);
    labelNonQuery_ = makeLabel(LocalizedStrings::getLocalizedString("Non Query"));
    labelAsyc_ = makeLabel(LocalizedStrings::getLocalizedString("Async"));
    labelResult_ = makeLabel(LocalizedStrings::getLocalizedString("Result"));
    nonQuery_ = std::make_shared<UISwitch>();
    nonQuery_->setTag(nonQueryTag);
    async_ = std::make_shared<UISwitch>();
    async_->setTag(asyncTag);
    // On the toolbar colour the switches' own "on" colour would not show.
    for (const auto& control : {nonQuery_, async_}) control->setOnTintColor(UIColor::colorWithRed(0.30, 0.85, 0.39, 1));
    for (const UIViewPtr& control : std::initializer_list<UIViewPtr>{backButton_, clearButton_, executeButton_, labelNonQuery_,
                                                                     nonQuery_, labelAsyc_, async_})
        executeBar_->addSubview(control);
    resultBar_->addSubview(labelResult_);
    resultBar_->addSubview(tableButton_);

    query_ = std::make_shared<UITextView>();
    query_->setTag(queryTag);
    result_ = std::make_shared<UITextView>();
    result_->setTag(resultTag);
    result_->setEditable(false);
    for (const auto& text : {query_, result_}) {
        text->layer()->setBorderWidth(1.0);
        text->layer()->setBorderColor(UIColor::grayColor());
        text->setBackgroundColor(UIColor::whiteColor());
        if (theme) text->setFont(theme->inputFont());
        // Both texts report to this tab, which is why the editing handlers check which text view
        // is calling.
        text->setDelegate(std::static_pointer_cast<QueryStudioContentViewController>(self()));
    }
    for (const UIViewPtr& part : std::initializer_list<UIViewPtr>{executeBar_, query_, resultBar_, result_}) scrollView_->addSubview(part);
}

// Two rows of controls, the SQL text, the result's bar and the reply share the page, which is
// as tall as the studio makes the scroll view's content (at least the view).
void QueryStudioContentViewController::layoutControls() {
    const double width = view()->bounds().size.width;
    // The larger of the two wins: a view 400 high with content 700 high is laid out for 700, and
    // the page scrolls.
    const double height = std::max(view()->bounds().size.height, scrollView_->contentSize().height);
    scrollView_->setFrame(view()->bounds());

    executeBar_->setFrame(CGRectMake(0, 0, width, 2 * kRowHeight));
    const double buttonTop = (kRowHeight - 27) / 2;
    backButton_->setFrame(CGRectMake(kMargin, buttonTop, backButton_->frame().size.width, 27));
    // Buttons go from the right edge inwards and keep their own widths. At width 320 Execute ends
    // at 312; if it is 80 wide it starts at 232, and Clear then ends at 224.
    double right = width - kMargin;
    for (const ThemedButtonPtr& button : {executeButton_, clearButton_}) {
        right -= button->frame().size.width;
        button->setFrame(CGRectMake(right, buttonTop, button->frame().size.width, 27));
        right -= kMargin;
    }
    // The switches on the second row, each after its caption.
    double x = kMargin;
    const double switchTop = kRowHeight + (kRowHeight - kSwitchHeight) / 2;
    // The captions are measured, so a longer translation pushes what follows to the right. With a
    // first caption 80 wide, it spans 8 to 88, its switch 96 to 147, and the next caption starts
    // at 171.
    for (auto [label, control] : {std::pair{labelNonQuery_, nonQuery_}, std::pair{labelAsyc_, async_}}) {
        const double labelWidth = label->sizeThatFits(CGSizeMake(width, kRowHeight)).width;
        label->setFrame(CGRectMake(x, kRowHeight, labelWidth, kRowHeight));
        x += labelWidth + kMargin;
        control->setFrame(CGRectMake(x, switchTop, kSwitchWidth, kSwitchHeight));
        x += kSwitchWidth + 3 * kMargin;
    }

    const double textWidth = width - 2 * kMargin;
    // What the fixed parts leave is shared by the two texts, with 200 as the least. For a height
    // of 700: 700 - 80 - 36 - 24 = 560, so the editor gets 280 from y = 88, the result bar starts
    // at 376, and the result takes 272 from y = 420, ending one margin above the bottom.
    const double free = std::max(200.0, height - 2 * kRowHeight - kResultBarHeight - 3 * kMargin);
    const double queryHeight = std::floor(free * 0.5);
    double y = 2 * kRowHeight + kMargin;
    query_->setFrame(CGRectMake(kMargin, y, textWidth, queryHeight));
    y += queryHeight + kMargin;
    resultBar_->setFrame(CGRectMake(0, y, width, kResultBarHeight));
    labelResult_->setFrame(CGRectMake(kMargin, 0, width / 2, kResultBarHeight));
    const double tableWidth = tableButton_->frame().size.width;
    tableButton_->setFrame(CGRectMake(width - kMargin - tableWidth, (kResultBarHeight - 27) / 2, tableWidth, 27));
    y += kResultBarHeight + kMargin;
    result_->setFrame(CGRectMake(kMargin, y, textWidth, std::max(60.0, free - queryHeight - kMargin)));
    // This comes last because the caret is measured against the frames just set.
    keepCaretInView();
}

void QueryStudioContentViewController::keyboardChanged(const NSNotification&) {
    // Without the check, asking for the view here would load it merely because a keyboard moved.
    if (isViewLoaded()) view()->setNeedsLayout();
}

// Runs at the end of a layout pass. It first makes the bottom inset match what the keyboard
// covers, then chooses the offset: while the editor has focus, the one nearest typingFrom_ that
// shows the caret's line; otherwise typingFrom_ itself, held within the scroll range. Inset and
// offset are written only when they differ, so a settled page is left alone.
void QueryStudioContentViewController::keepCaretInView() {
    UIWindow* window = view()->window();
    const bool typing = window && query_->isFirstResponder();
    double covered = 0;
    if (typing && window->keyboard().isVisible()) {
        // The page is converted to window coordinates to be compared with the keyboard's frame. A
        // page ending at 800 with the keys starting at 500 has 300 covered; keys below the page
        // give a negative difference, clamped to 0.
        const CGRect page = scrollView_->convertRectToView(scrollView_->bounds(), nullptr);
        covered = std::clamp(CGRectGetMaxY(page) - CGRectGetMinY(window->keyboard().frame()), 0.0, page.size.height);
    }
    UIEdgeInsets insets = scrollView_->contentInset();
    if (insets.bottom != covered) {
        insets.bottom = covered;
        scrollView_->setContentInset(insets);
    }
    const CGPoint offset = scrollView_->contentOffset();
    if (!typing) {
        // The keys gone: no blank room of theirs stays in view.
        const CGPoint back = typingFrom_.value_or(offset);
        typingFrom_.reset();
        // std::clamp needs its lower bound not to exceed the upper one, so if the maximum offset
        // falls below the minimum, the minimum serves as both.
        const double lowest = std::max(scrollView_->minimumContentOffset().y, scrollView_->maximumContentOffset().y);
        const CGPoint to = CGPointMake(back.x, std::clamp(back.y, scrollView_->minimumContentOffset().y, lowest));
        if (to != offset) scrollView_->setContentOffset(to, false);
        return;
    }
    // Recorded once, on the first pass with focus, and kept until focus is lost. Later passes thus
    // start from the user's own position and not from an offset set by an earlier pass.
    if (!typingFrom_) typingFrom_ = offset;
    // The editor's text at the caret first (at its present width), then the page at the editor:
    // as near to where it stood before the typing as shows the line, so that a layout passed on
    // the way (a turn places the strip a moment later) leaves no needless scroll behind.
    query_->layoutIfNeeded();
    query_->scrollRangeToVisible(query_->selectedRange());
    // With the text's own margin round it, as the editor keeps it within itself.
    const CGRect caret = query_->caretRectForPosition(query_->selectedRange().location);
    // The negative inset grows the caret's rectangle above and below. The result is in the scroll
    // view's content coordinates, so it can be compared with offsets directly.
    const CGRect line = query_->convertRectToView(CGRectInset(caret, 0, -query_->textContainerInset().top), scrollView_.get());
    const double room = scrollView_->bounds().size.height - covered;
    // Scroll down just enough for the line's bottom, then back up if its top would be lost; the
    // second test wins for a line taller than the room. With 600 visible, 300 covered, a start at
    // 0 and a line from 340 to 370, the room is 300 and y becomes 70.
    double y = typingFrom_->y;
    if (CGRectGetMaxY(line) > y + room) y = CGRectGetMaxY(line) - room;
    if (line.origin.y < y) y = line.origin.y;
    y = std::clamp(y, scrollView_->minimumContentOffset().y, scrollView_->maximumContentOffset().y);
    y = clearOfControlRows(y, line, room);
    if (y != offset.y) scrollView_->setContentOffset(CGPointMake(offset.x, y), false);
}

double QueryStudioContentViewController::clearOfControlRows(double y, CGRect line, double room) const {
    // Each row of the controls' bar shows whole or not at all: the page stops at the top of a
    // row it would cut where the line still shows below it, else at the row's end.
    const double top = executeBar_->frame().origin.y;
    // With the bar at 0 the rows start at 0 and 40. An offset exactly on a row's edge cuts nothing
    // and is returned unchanged.
    for (double row = top; row < CGRectGetMaxY(executeBar_->frame()); row += kRowHeight) {
        if (y <= row || y >= row + kRowHeight) continue;
        // Going back to the row's top moves the visible bottom up as well, hence the test on the
        // line's bottom. An offset of 20 with a line ending at 250 and a room of 300 goes back to
        // 0.
        if (CGRectGetMaxY(line) <= row + room) return std::max(row, scrollView_->minimumContentOffset().y);
        // Otherwise the row is scrolled out whole, provided the line starts below it and the page
        // can scroll that far. Continuing the example from keepCaretInView, 70 cannot go back to
        // 40, since 370 is more than 340, so it goes on to 80.
        if (line.origin.y >= row + kRowHeight && row + kRowHeight <= scrollView_->maximumContentOffset().y) return row + kRowHeight;
        // Neither edge keeps the line in view, and the line matters more than a cut row.
        return y;
    }
    return y;
}

void QueryStudioContentViewController::revealResult() {
    // While the editor has focus the page belongs to the caret, and scrolling to the result would
    // pull the typed line out of view.
    if (!scrollView_ || result_->text().empty() || query_->isFirstResponder()) return;
    scrollResultIntoView(false);
}

void QueryStudioContentViewController::scrollResultIntoView(bool animated) {
    if (!scrollView_) return;
    // Pending layout is carried out first, as the tests below would otherwise compare old frames.
    view()->layoutIfNeeded();
    const CGRect visible = scrollView_->bounds();
    const CGRect bar = resultBar_->frame();
    // It is enough that the bar is wholly visible and some of the result shows; the page then
    // stays where the user left it.
    if (CGRectEqualToRect(CGRectIntersection(visible, bar), bar) && CGRectIntersectsRect(visible, result_->frame())) return;
    scrollView_->scrollRectToVisible(CGRectUnion(bar, result_->frame()), animated);
}

void QueryStudioContentViewController::setContentSize(CGSize size) {
    // Called for its effect: loading the view creates scrollView_, which is used on the next line.
    view();
    // Compared before the new size is stored, so that setting the same size again asks for a
    // layout but does not scroll the page.
    const bool relaid = scrollView_->contentSize() != size;
    scrollView_->setContentSize(size);
    view()->setNeedsLayout();
    if (!relaid) return;
    // The line being typed stays where the keys leave room for it: the next layout keeps it.
    if (query_->isFirstResponder()) return;
    // The page returns to its top, and revealResult then scrolls down again only if there is a
    // result to show.
    scrollView_->setContentOffset(CGPointZero, false);
    revealResult();
}

// Buttons -------------------------------------------------------------------------------------

void QueryStudioContentViewController::BackButtonTouch(UIControl&) {
    auto studio = queryStudioViewController();
    UINavigationController* navigation = studio ? studio->navigationController() : nullptr;
    if (!navigation) return;
    // Unhidden before the pop, so that the screen underneath appears with its navigation bar.
    navigation->setNavigationBarHidden(false, true);
    navigation->popViewControllerAnimated(true);
}

void QueryStudioContentViewController::ClearButtonTouch(UIControl&) {
    query_->setText("");
    result_->setText("");
    tableButton_->setHidden(true);
    // Giving up focus puts the next layout pass on the branch of keepCaretInView that returns the
    // page to where it stood before typing.
    query_->resignFirstResponder();
}

void QueryStudioContentViewController::ExecuteButtonTouch(UIControl&) {
    // Focus is given up before the statement runs, because revealResult does nothing while the
    // editor is first responder.
    query_->resignFirstResponder();
    if (auto studio = queryStudioViewController()) studio->executeQuery();
}

void QueryStudioContentViewController::TableButtonTouch(UIControl&) {
    if (auto studio = queryStudioViewController()) studio->showTable();
}

// Editing -------------------------------------------------------------------------------------

void QueryStudioContentViewController::textViewDidBeginEditing(UITextView& textView) {
    const std::vector<UIViewPtr> fields = keyboardBar_->textFields();
    // Only a text in the bar's own list may become its active field, since Previous and Next count
    // from that field's place in the list.
    if (std::find(fields.begin(), fields.end(), textView.self()) != fields.end()) keyboardBar_->setActiveTextField(textView.self());
    keyboardBar_->addQuery();
    // Gaining focus changes no size, so the layout that records typingFrom_ and makes room for the
    // keys has to be requested.
    view()->setNeedsLayout();
}

void QueryStudioContentViewController::textViewDidChange(UITextView& textView) {
    // A new line moves the caret without resizing the page; the requested layout brings it back
    // above the keyboard.
    if (&textView == query_.get()) view()->setNeedsLayout();
}

void QueryStudioContentViewController::textViewDidChangeSelection(UITextView& textView) {
    // This covers caret moves that leave the text unchanged, which textViewDidChange does not
    // report.
    if (&textView == query_.get()) view()->setNeedsLayout();
}

void QueryStudioContentViewController::keyboardBarDonePressed(KeyboardBar& keyboardBar) {
    // The bar holds its field weakly, so the field can be null here.
    if (UIViewPtr field = keyboardBar.activeTextField()) field->resignFirstResponder();
}

void QueryStudioContentViewController::keyboardBarPreviousNextPressed(KeyboardBar&, int, const UIViewPtr& andActiveTextField) {
    if (andActiveTextField) andActiveTextField->becomeFirstResponder();
}
