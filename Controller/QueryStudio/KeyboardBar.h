#pragma once

// The bar above the on-screen keyboard: Previous and Next walk through a screen's text fields
// and text views, Done puts the keyboard away. Its query variant adds an "SQL" button that
// swaps the keyboard of the field being edited for the SQL keyword pad and back; a keyword
// tapped on the pad goes in at the caret of a text view with one blank after it (the
// selection, if any, moves along behind it), or replaces the selection of a text field.
//
// The bar is each field's input accessory view. It holds its fields weakly, so a bar and the
// fields that show it never keep each other alive; owners still call clearTextFields before
// they let the bar go, so that no field shows a bar whose screen is gone. Main queue only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/QueryStudio/SqlKeyboardView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIToolbar.h"
#include "screens/KeyboardBarProtocol.h"

class KeyboardBar;
using KeyboardBarPtr = std::shared_ptr<KeyboardBar>;

// What the bar's owner hears; both optional.
class KeyboardBarDelegate {
public:
    virtual ~KeyboardBarDelegate() = default;
    // withDirection: 0 previous, 1 next; the field now active, already first responder.
    virtual void keyboardBarPreviousNextPressed(KeyboardBar& keyboardBar, int withDirection,
                                                const UIViewPtr& andActiveTextField) {}
    // The active field has resigned.
    virtual void keyboardBarDonePressed(KeyboardBar& keyboardBar) {}
};

class KeyboardBar : public UIView, public SqlKeyboardProtocol, public KeyboardBarProtocol {
public:
    static constexpr std::int64_t defaultVariantTag = 100;
    static constexpr std::int64_t queryVariantTag = 200;
    static constexpr std::int64_t previousSegment = 0;
    static constexpr std::int64_t nextSegment = 1;

    // 320 x 44, bar style 2, Previous and Next in black, in the default variant.
    static KeyboardBarPtr init();
    // Every screen listing text fields gets one of these in the default variant (called at
    // start-up).
    static void registerDefaultBar();

    explicit KeyboardBar(CGRect frame);
    ~KeyboardBar() override;

    std::string className() const override { return "KeyboardBar"; }

    // The two variants; asking for the one shown changes nothing.
    void addDefault();
    void addQuery();

    std::weak_ptr<KeyboardBarDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<KeyboardBarDelegate> delegate) { delegate_ = std::move(delegate); }
    // The fields still alive, in order.
    std::vector<UIViewPtr> textFields() const;
    void setTextFields(const std::vector<UIViewPtr>& fields);
    // Shows the bar above every text field and text view of the list; other views are skipped.
    void reloadTextFields();
    // Takes the bar off the fields and forgets them.
    void clearTextFields() override;
    UIViewPtr activeTextField() const { return activeTextField_.lock(); }
    // Owners call it when a field of the list begins editing; updates Previous and Next.
    void setActiveTextField(const UIViewPtr& field);

    void previous();
    void next();
    void done();
    void segmentedControlPreviousNextChangedValue(UIControl& sender);
    void buttonDonePressed(UIControl& sender);
    // The keyword pad in place of the keyboard of the active field, or the keyboard again.
    void buttonSQLPressed(UIControl& sender);
    // A keyword from the pad, into the active field.
    void clickedSql(const std::string& sql) override;
    void insertStringInTextView(const std::string& text, UITextView& intoTextView);
    void insertStringInTextField(const std::string& text, UITextField& intoTextView);
    void setupSqlKeyboard();
    void hidePrevNextButtons(bool hide);

    // What the bar does itself, delegate or not: Done resigns the active field, Previous and
    // Next make the new one first responder.
    void keyboardBarDonePressed(KeyboardBar& keyboardBar);
    void keyboardBarPreviousNextPressed(KeyboardBar& keyboardBar, int withDirection, const UIViewPtr& andActiveTextField);

    // Values applied to the bar as it is, and to every variant built later.
    std::int64_t barStyle() const { return barStyle_; }
    void setBarStyle(std::int64_t style);
    const UIColor& previousNextTintColor() const { return previousNextTintColor_; }
    void setPreviousNextTintColor(UIColor color);
    const std::string& previousTitle() const { return previousTitle_; }
    void setPreviousTitle(std::string title);
    const std::string& nextTitle() const { return nextTitle_; }
    void setNextTitle(std::string title);
    const std::string& doneTitle() const { return doneTitle_; }
    void setDoneTitle(std::string title);
    const std::optional<UIColor>& doneTintColor() const { return doneTintColor_; }
    void setDoneTintColor(UIColor color);

    const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<UISegmentedControl>& segmentedPreviousNext() const { return segmentedPreviousNext_; }
    const UIBarButtonItemPtr& buttonDone() const { return buttonDone_; }
    // nullptr in the default variant.
    const UIBarButtonItemPtr& buttonSQL() const { return buttonSQL_; }
    // Made on the first press of "SQL", then kept.
    const SqlKeyboardViewPtr& sqlKeyboardView() const { return sqlKeyboardView_; }

private:
    std::shared_ptr<KeyboardBar> strongSelf() { return std::static_pointer_cast<KeyboardBar>(shared_from_this()); }
    void setupToolbar(bool query, std::int64_t tag);
    void applyBarStyle();
    void updateSegments();
    // Where the active field stands in the list; std::nullopt when it is not in it.
    std::optional<std::size_t> activeIndex() const;
    void move(int direction);

    std::weak_ptr<KeyboardBarDelegate> delegate_;
    std::vector<std::weak_ptr<UIView>> textFields_;
    std::weak_ptr<UIView> activeTextField_;
    std::int64_t barStyle_ = 2;
    UIColor previousNextTintColor_ = UIColor::blackColor();
    std::string previousTitle_;
    std::string nextTitle_;
    std::string doneTitle_;
    std::optional<UIColor> doneTintColor_;
    std::shared_ptr<UIToolbar> toolbar_;
    std::shared_ptr<UISegmentedControl> segmentedPreviousNext_;
    UIBarButtonItemPtr buttonDone_;
    UIBarButtonItemPtr buttonSQL_;
    SqlKeyboardViewPtr sqlKeyboardView_;
};
