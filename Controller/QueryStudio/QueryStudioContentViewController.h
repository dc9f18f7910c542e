#pragma once

// One tab of Query Studio: the SQL text with the keyboard bar (and its keyword pad) above the
// keyboard, the non-query and asynchronous switches, Back, Clear, Execute, and below them the
// reply's message with the Table button that opens the reply's tables. The studio runs and
// shows; the tab only holds the controls and hands its buttons to the studio.
//
// While the SQL text is typed the page keeps the line of its caret whole between the strip and
// the keys (or the keyword pad), on every device and through every turn: the keys' part of the
// page can be scrolled to, and every layout, edit, move of the caret or of the keys scrolls the
// page from where it stood before the typing as little as that takes.
//
// Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Controller/QueryStudio/KeyboardBar.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"
#include "toolkit/ThemedButton.h"

class QueryStudioViewController;
class QueryStudioContentViewController;
using QueryStudioContentViewControllerPtr = std::shared_ptr<QueryStudioContentViewController>;

class QueryStudioContentViewController : public UIViewController, public KeyboardBarDelegate, public UITextViewDelegate {
public:
    // Tags of the controls, for scripts and tests.
    static constexpr std::int64_t backButtonTag = 601;
    static constexpr std::int64_t clearButtonTag = 602;
    static constexpr std::int64_t executeButtonTag = 603;
    static constexpr std::int64_t tableButtonTag = 604;
    static constexpr std::int64_t nonQueryTag = 605;
    static constexpr std::int64_t asyncTag = 606;
    static constexpr std::int64_t queryTag = 607;
    static constexpr std::int64_t resultTag = 608;

    static QueryStudioContentViewControllerPtr initWithParent(const std::shared_ptr<QueryStudioViewController>& parent);
    ~QueryStudioContentViewController() override;

    std::string className() const override { return "QueryStudioContentViewController"; }

    // A view that lays the controls out again whenever its size changes.
    void loadView() override;
    void viewDidLoad() override;

    void BackButtonTouch(UIControl& sender);
    void ClearButtonTouch(UIControl& sender);
    void ExecuteButtonTouch(UIControl& sender);
    void TableButtonTouch(UIControl& sender);

    // The SQL view switches its bar to the query variant whenever it is edited.
    void textViewDidBeginEditing(UITextView& textView) override;
    // The caret's line kept in view at the next layout.
    void textViewDidChange(UITextView& textView) override;
    void textViewDidChangeSelection(UITextView& textView) override;
    void keyboardBarDonePressed(KeyboardBar& keyboardBar) override;
    void keyboardBarPreviousNextPressed(KeyboardBar& keyboardBar, int withDirection,
                                        const UIViewPtr& andActiveTextField) override;

    const std::shared_ptr<UITextView>& query() const { return query_; }
    const std::shared_ptr<UITextView>& result() const { return result_; }
    const std::shared_ptr<UISwitch>& nonQuery() const { return nonQuery_; }
    const std::shared_ptr<UISwitch>& async() const { return async_; }
    const ThemedButtonPtr& executeButton() const { return executeButton_; }
    const ThemedButtonPtr& clearButton() const { return clearButton_; }
    const ThemedButtonPtr& tableButton() const { return tableButton_; }
    const ThemedButtonPtr& backButton() const { return backButton_; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<UILabel>& labelNonQuery() const { return labelNonQuery_; }
    const std::shared_ptr<UILabel>& labelAsyc() const { return labelAsyc_; }
    const std::shared_ptr<UILabel>& labelResult() const { return labelResult_; }
    std::shared_ptr<QueryStudioViewController> queryStudioViewController() const { return queryStudioViewController_.lock(); }
    // Brings the result's bar (with the Table button) and the reply into view when a reply is
    // shown and the query is not being typed: a turn of the device keeps it within reach.
    void revealResult();
    // Scrolls the result's bar and the reply below it into view unless the whole bar and some
    // of the reply show already; the bar goes to the top when both do not fit.
    void scrollResultIntoView(bool animated);
    // The page laid out for a new content size (the screen turned): it starts again from its
    // top, then a shown reply is revealed; the offset it had would belong to the old layout.
    // While the SQL text is typed the caret's line is kept in view instead.
    void setContentSize(CGSize size);

private:
    void buildControls();
    void layoutControls();
    // The keyboard came, went or moved: the page is laid out again for it.
    void keyboardChanged(const NSNotification& notification);
    // The page's bottom inset is the keys' part of it while the SQL text is typed, and the page
    // scrolls the caret's line into the rest; once the typing ends: no inset, and the page back
    // where it stood before (Execute in reach again), within its content.
    void keepCaretInView();
    // The offset y moved off a row of Back, Clear, Execute or the switches that it would cut,
    // keeping the line (page coordinates) within the room the keys leave.
    double clearOfControlRows(double y, CGRect line, double room) const;
    ThemedButtonPtr makeButton(const std::string& title, std::int64_t tag,
                               void (QueryStudioContentViewController::*action)(UIControl&));
    std::shared_ptr<UILabel> makeLabel(const std::string& text);

    std::shared_ptr<UIScrollView> scrollView_;
    // The controls' bar above the SQL text, and the result's bar above the reply.
    std::shared_ptr<UIView> executeBar_;
    std::shared_ptr<UIView> resultBar_;
    std::shared_ptr<UITextView> query_;
    std::shared_ptr<UITextView> result_;
    std::shared_ptr<UISwitch> nonQuery_;
    std::shared_ptr<UISwitch> async_;
    ThemedButtonPtr executeButton_;
    ThemedButtonPtr clearButton_;
    ThemedButtonPtr tableButton_;
    ThemedButtonPtr backButton_;
    std::shared_ptr<UILabel> labelNonQuery_;
    std::shared_ptr<UILabel> labelAsyc_;
    std::shared_ptr<UILabel> labelResult_;
    std::weak_ptr<QueryStudioViewController> queryStudioViewController_;
    KeyboardBarPtr keyboardBar_;
    // Where the page stood when the SQL text began to be typed; none while it is not.
    std::optional<CGPoint> typingFrom_;
};
