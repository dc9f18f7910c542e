/*
 * Lays out and draws one table row: its labels, image, accessory, backgrounds, separator and
 * editing controls. Most setters record a state and ask for a layout pass; layoutSubviews then
 * creates or removes the editing controls and shares out the width from both edges inwards,
 * leaving the rest to the content view. Changes of accessory or editing mode also go through
 * rebuildAccessory, which decides which single accessory is in the cell. Selection and highlight
 * take effect at once through updateBackground. Taps and drags on the controls are not handled
 * here: they go to the enclosing UITableView, looked up through the superviews at the moment of
 * the touch.
 */
#include "platform/ui/UITableViewCell.h"

#include <algorithm>
#include <functional>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITouch.h"

namespace {

// In points. The margin stands at both sides of the labels and image, and the built accessories
// include it in their own width.
constexpr double kAccessoryMargin = 15;
constexpr double kEditingControlWidth = 38;
constexpr double kReorderControlWidth = 38;
constexpr double kDeleteButtonWidth = 82;

// The grey chevron of a row that leads on.
class DisclosureIndicatorView : public UIView {
public:
    explicit DisclosureIndicatorView(CGRect frame) : UIView(frame) {
        // Only the strokes are painted, so the row's background or selection colour has to show
        // around them.
        setOpaque(false);
        // A touch on the chevron then counts as one on the row. rebuildAccessory turns this back
        // on when the view has to carry a detail button.
        setUserInteractionEnabled(false);
    }
    std::string className() const override { return "UITableViewCellDisclosureIndicator"; }
    void drawRect(CGRect) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        // The chevron takes 8 points before the right margin and 13 in height. In a view of 38 by
        // 44, x is 15 and y is 15.5, so the tip lies at (22, 22), half way down the row.
        double x = b.size.width - kAccessoryMargin - 8, y = (b.size.height - 13) / 2;
        c->setStrokeColor({0.78, 0.78, 0.8, 1});
        c->setLineWidth(2);
        c->beginPath();
        c->moveTo(x + 1, y + 1);
        c->lineTo(x + 7, y + 6.5);
        c->lineTo(x + 1, y + 12);
        c->strokePath();
    }
};

// The tick of a chosen row, in the tint colour.
class CheckmarkView : public UIView {
public:
    explicit CheckmarkView(CGRect frame) : UIView(frame) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    std::string className() const override { return "UITableViewCellCheckmark"; }
    void drawRect(CGRect) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        // The tick is 14 wide and 11 high: in a view of 40 by 44 it starts at x 11, y 16.5.
        double x = b.size.width - kAccessoryMargin - 14, y = (b.size.height - 11) / 2;
        c->setStrokeColor(tintColor().cgColor());
        c->setLineWidth(2);
        c->beginPath();
        c->moveTo(x + 1, y + 6);
        c->lineTo(x + 5, y + 10);
        c->lineTo(x + 13, y + 1);
        c->strokePath();
    }
};

// The round control on the left in editing mode: a red minus (delete) or a green plus
// (insert).
class EditingControl : public UIControl {
public:
    EditingControl() { setOpaque(false); }
    std::string className() const override { return "UITableViewCellEditControl"; }
    // A plain field, so changing it redraws nothing; layoutSubviews calls setNeedsDisplay after
    // setting it.
    bool insert = false;
    void drawRect(CGRect) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        CGRect circle = CGRectMake((b.size.width - 22) / 2, (b.size.height - 22) / 2, 22, 22);
        c->setFillColor(insert ? CGColor{0.30, 0.85, 0.39, 1} : CGColor{1, 0.23, 0.19, 1});
        c->fillEllipseInRect(circle);
        c->setFillColor({1, 1, 1, 1});
        // The bar for the minus, also the crossbar of the plus: 12 wide and 5 in from each side of
        // the 22 point circle.
        c->fillRect(CGRectMake(circle.origin.x + 5, CGRectGetMidY(circle) - 1, 12, 2));
        if (insert) c->fillRect(CGRectMake(CGRectGetMidX(circle) - 1, circle.origin.y + 5, 2, 12));
    }
};

// Three grey bars on the right in editing mode; a finger on it drags the row. A control, so
// the table's own scrolling does not take the drag.
class ReorderControl : public UIControl {
public:
    // Set by the cell when it creates the control. While it is empty, touches are dropped.
    std::function<void(UITouchPhase, CGPoint)> track;
    ReorderControl() { setOpaque(false); }
    std::string className() const override { return "UITableViewCellReorderControl"; }
    // The row goes with the finger; the table does not scroll.
    bool followsDrags() const override { return true; }
    void drawRect(CGRect) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        c->setFillColor({0.67, 0.67, 0.69, 1});
        // The bars are 5 apart and 2 thick, centred on the row: in a height of 44 their tops are
        // at 16, 21 and 26.
        for (int i = -1; i <= 1; ++i) c->fillRect(CGRectMake((b.size.width - 18) / 2, b.size.height / 2 + i * 5 - 1, 18, 2));
    }
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent*) override { forward(UITouchPhase::Began, touches); }
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent*) override { forward(UITouchPhase::Moved, touches); }
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent*) override { forward(UITouchPhase::Ended, touches); }
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent*) override { forward(UITouchPhase::Cancelled, touches); }

private:
    void forward(UITouchPhase phase, const std::set<UITouch*>& touches) {
        if (touches.empty() || !track) return;
        // One touch of the set stands for the drag. Its point is given in window coordinates,
        // because the row moves with the finger and a point measured within it would shift too.
        track(phase, (*touches.begin())->locationInView(nullptr));
    }
};

// One line of its font, or, for a label of many lines, its text wrapped at the width.
double subtitleLabelHeight(const UILabel& label, double width) {
    // A one-line label needs no measuring. Otherwise the wrapped height counts, but never less
    // than one line.
    const double line = label.font().lineHeight();
    if (label.numberOfLines() == 1) return line;
    return std::max(line, label.sizeThatFits({width, 0}).height);
}

}  // namespace

// The text width of a row with no image, accessory or editing control, matching what
// layoutSubviews gives it: 320 gives 290. Widths under 30 give 0 rather than a negative number.
double UITableViewCell::labelWidthInRow(double width) { return std::max(0.0, width - 2 * kAccessoryMargin); }

// The size here is a placeholder until the table sets the frame; the labels and image get their
// frames in layoutSubviews.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::whiteColor());
    contentView_ = std::make_shared<UIView>(bounds());
    contentView_->setOpaque(false);
    addSubview(contentView_);
    imageView_ = std::make_shared<UIImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = std::make_shared<UILabel>();
    textLabel_->setBackgroundColor(std::nullopt);
    contentView_->addSubview(textLabel_);
    // The Default style has no second label, so detailTextLabel_ stays null and must not be used
    // for it. The switches on the style here and in layoutSubviews keep to this.
    if (style_ != UITableViewCellStyle::Default) {
        detailTextLabel_ = std::make_shared<UILabel>();
        contentView_->addSubview(detailTextLabel_);
    }
    switch (style_) {
    case UITableViewCellStyle::Value1:
        detailTextLabel_->setTextColor(UIColor::colorWithWhite(0.56, 1));
        detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
        break;
    case UITableViewCellStyle::Value2:
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextColor(UIColor::colorWithRed(0, 122 / 255.0, 1, 1));
        textLabel_->setTextAlignment(NSTextAlignment::Right);
        detailTextLabel_->setFont(UIFont::systemFontOfSize(15));
        break;
    case UITableViewCellStyle::Subtitle: detailTextLabel_->setFont(UIFont::systemFontOfSize(12)); break;
    case UITableViewCellStyle::Default: break;
    }
    defaultSelectedBackground_ = std::make_shared<UIView>(bounds());
    defaultSelectedBackground_->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    defaultSelectedBackground_->setHidden(true);
    // Index 0 puts it behind the content view, so the labels stay readable on a selected row.
    insertSubview(defaultSelectedBackground_, 0);
}

// Walks all the way up, since other views may stand between the cell and its table. Gives nullptr
// for a cell that is in no table, which callers have to check.
UITableView* UITableViewCell::tableView() const {
    for (UIView* v = superview(); v; v = v->superview())
        if (auto table = dynamic_cast<UITableView*>(v)) return table;
    return nullptr;
}

// Clears what belongs to the row shown before. Texts, image, accessories and the editing flag stay
// as they were, so whoever fills the cell again must set those it cares about.
void UITableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
    showDeleteConfirmation(false);
}

// Accessories --------------------------------------------------------------------------------

double UITableViewCell::accessoryWidth(UITableViewCellAccessoryType type) const {
    // Each width is the drawing plus its margins: 15 + 8 + 15 for the chevron, 15 + 22 + 15 for
    // the detail button, and 22 more when a chevron follows that button.
    switch (type) {
    case UITableViewCellAccessoryType::DisclosureIndicator: return 38;
    case UITableViewCellAccessoryType::Checkmark: return 40;
    case UITableViewCellAccessoryType::DetailButton: return 52;
    case UITableViewCellAccessoryType::DetailDisclosureButton: return 74;
    case UITableViewCellAccessoryType::None: return 0;
    }
    return 0;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    if (accessoryType_ == type) return;
    accessoryType_ = type;
    rebuildAccessory();
}

void UITableViewCell::setEditingAccessoryType(UITableViewCellAccessoryType type) {
    if (editingAccessoryType_ == type) return;
    editingAccessoryType_ = type;
    rebuildAccessory();
}

// Passing nullptr brings back the accessory of the set type. The superview check leaves alone an
// old view that has meanwhile been added somewhere else.
void UITableViewCell::setAccessoryView(UIViewPtr view) {
    // The view it replaces leaves the cell (a reused cell would pile them up otherwise).
    if (accessoryView_ && accessoryView_ != view && accessoryView_->superview() == this) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    rebuildAccessory();
}

// The view that takes accessory touches: the custom view while it is in this cell, else the button
// of a detail accessory. A chevron or tick has no button and gives nullptr.
UIView* UITableViewCell::accessoryControl() const {
    if (accessoryView_) return accessoryView_->superview() == this ? accessoryView_.get() : nullptr;
    if (!builtAccessory_) return nullptr;
    UIView* found = nullptr;
    visitViews(builtAccessory_.get(), [&](UIView* v) {
        if (!dynamic_cast<UIButton*>(v)) return true;
        found = v;
        return false;
    });
    return found;
}

// Takes out whatever accessory is there before adding the new one, so two never stand side by
// side. Outside editing mode a custom view wins over the type; in editing mode it is left out and
// the editing type decides. Reads editing_, so that must be set before the call.
void UITableViewCell::rebuildAccessory() {
    if (builtAccessory_) builtAccessory_->removeFromSuperview();
    builtAccessory_.reset();
    if (accessoryView_ && accessoryView_->superview() == this) accessoryView_->removeFromSuperview();
    UITableViewCellAccessoryType type = editing_ ? editingAccessoryType_ : accessoryType_;
    if (accessoryView_ && !editing_) {
        addSubview(accessoryView_);
    } else if (type != UITableViewCellAccessoryType::None) {
        // Only the size matters here; layoutSubviews places the view and stretches it to the row's
        // height.
        CGRect frame = CGRectMake(0, 0, accessoryWidth(type), bounds().size.height);
        UIViewPtr view;
        // The table is looked up at the tap, not now, because a cell is often given its accessory
        // before it joins a table.
        auto tapped = [this](UIControl&) {
            if (UITableView* table = tableView()) table->accessoryTapped(this);
        };
        switch (type) {
        case UITableViewCellAccessoryType::DisclosureIndicator: view = std::make_shared<DisclosureIndicatorView>(frame); break;
        case UITableViewCellAccessoryType::Checkmark: view = std::make_shared<CheckmarkView>(frame); break;
        case UITableViewCellAccessoryType::DetailButton:
        case UITableViewCellAccessoryType::DetailDisclosureButton: {
            // The chevron (when there is one) on the right, the round detail button before it.
            view = type == UITableViewCellAccessoryType::DetailDisclosureButton
                       ? UIViewPtr(std::make_shared<DisclosureIndicatorView>(frame))
                       : std::make_shared<UIView>(frame);
            view->setOpaque(false);
            // The chevron view turns touches off for itself, which would cut off the button inside
            // it as well.
            view->setUserInteractionEnabled(true);
            auto button = UIButton::buttonWithType(UIButtonType::DetailDisclosure);
            // The button starts at x 15 in both types: 52 - 15 - 22 without a chevron, 74 - 15 -
            // 22 - 22 with one.
            button->setFrame(CGRectMake(frame.size.width - kAccessoryMargin - 22 - (type == UITableViewCellAccessoryType::DetailButton ? 0 : 22),
                                        (frame.size.height - 22) / 2, 22, 22));
            // Keeps the button centred when the view grows with the row: built at 44 high its y is
            // 11, and at 64 it becomes 21.
            button->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
            button->addTarget(tapped, UIControlEventTouchUpInside);
            view->addSubview(button);
            break;
        }
        case UITableViewCellAccessoryType::None: break;
        }
        builtAccessory_ = view;
        if (view) addSubview(view);
    }
    setNeedsLayout();
}

// State --------------------------------------------------------------------------------------

void UITableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateBackground();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateBackground();
}

void UITableViewCell::updateBackground() {
    // With the selection style None the flags are still kept, but nothing is shown for them.
    bool on = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyle::None;
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setHidden(!on);
        // The custom view replaces the grey one, so the grey must be hidden even if it was showing
        // until now.
        defaultSelectedBackground_->setHidden(true);
    } else {
        defaultSelectedBackground_->setHidden(!on);
    }
}

void UITableViewCell::setBackgroundView(UIViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Goes to the very back, behind the selected backgrounds, which would otherwise be covered by
    // it.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(UIViewPtr view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (selectedBackgroundView_) insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    // Gives the new view the right visibility straight away, since the row may be selected
    // already. After nullptr the grey default takes over again.
    updateBackground();
    setNeedsLayout();
}

void UITableViewCell::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    // An open delete button closes when editing ends. Outside editing mode a button shown by a
    // swipe is not touched by a repeated setEditing(false), which returns above.
    if (!editing) showDeleteConfirmation(false);
    rebuildAccessory();
    setNeedsLayout();
}

// The flag has an effect only in editing mode and while no delete button is shown; layoutSubviews
// checks all three.
void UITableViewCell::setShowsReorderControl(bool shows) {
    showsReorderControl_ = shows;
    setNeedsLayout();
}

void UITableViewCell::setEditingStyle(UITableViewCellEditingStyle style) {
    editingStyle_ = style;
    setNeedsLayout();
}

void UITableViewCell::setSeparator(UITableViewCellSeparatorStyle style, const UIColor& color, double leftInset) {
    separatorStyle_ = style;
    separatorColor_ = color;
    separatorInset_ = leftInset;
    // The line is painted by drawRect, so it needs a redraw and no layout.
    setNeedsDisplay();
}

// Works in and out of editing mode, as a swipe uses it too. A call that does not change the state
// returns early, so a new title for a button already on show is ignored.
void UITableViewCell::showDeleteConfirmation(bool show, const std::string& title) {
    if (showingDeleteConfirmation_ == show) return;
    showingDeleteConfirmation_ = show;
    if (show) {
        // Made afresh each time with an empty frame; the layout pass asked for below places it at
        // the right edge.
        deleteButton_ = std::make_shared<UIButton>(CGRectZero, UIButtonType::Custom);
        deleteButton_->setBackgroundColor(UIColor::colorWithRed(1, 0.23, 0.19, 1));
        deleteButton_->setTitle(title, UIControlStateNormal);
        deleteButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        deleteButton_->addTarget(
            [this](UIControl&) {
                if (UITableView* table = tableView()) table->deleteConfirmed(this);
            },
            UIControlEventTouchUpInside);
        addSubview(deleteButton_);
    } else if (deleteButton_) {
        deleteButton_->removeFromSuperview();
        deleteButton_.reset();
    }
    setNeedsLayout();
}

// Layout -------------------------------------------------------------------------------------

void UITableViewCell::layoutSubviews() {
    CGRect b = bounds();
    double w = b.size.width, h = b.size.height;
    // The edges of the space still free, moved inwards by each control. A 320 wide row in editing
    // mode with a delete control, a reorder control and a tick ends with left at 38 and right at
    // 320 - 38 - 40 = 242, so the content view is 204 wide.
    double left = 0, right = w;
    defaultSelectedBackground_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

    bool withControl = editing_ && editingStyle_ != UITableViewCellEditingStyle::None;
    if (withControl) {
        // Created once and kept over later passes, so a layout in the middle of a touch does not
        // replace the control under the finger.
        if (!editingControl_) {
            auto control = std::make_shared<EditingControl>();
            control->addTarget(
                [this](UIControl&) {
                    if (UITableView* table = tableView()) table->editingControlTapped(this);
                },
                UIControlEventTouchUpInside);
            editingControl_ = control;
            addSubview(control);
        }
        // The cast holds because the block above stores an EditingControl. Set on each pass, since
        // the style may change while the control stays.
        static_cast<EditingControl*>(editingControl_.get())->insert = editingStyle_ == UITableViewCellEditingStyle::Insert;
        editingControl_->setFrame(CGRectMake(0, 0, kEditingControlWidth, h));
        editingControl_->setNeedsDisplay();
        left = kEditingControlWidth;
    } else if (editingControl_) {
        editingControl_->removeFromSuperview();
        editingControl_.reset();
    }

    // The delete button needs the same right edge, so the reorder control gives way to it.
    bool withReorder = editing_ && showsReorderControl_ && !showingDeleteConfirmation_;
    if (withReorder) {
        if (!reorderControl_) {
            auto control = std::make_shared<ReorderControl>();
            control->track = [this](UITouchPhase phase, CGPoint inWindow) {
                if (UITableView* table = tableView()) table->reorderTracked(this, phase, inWindow);
            };
            reorderControl_ = control;
            addSubview(control);
        }
        reorderControl_->setFrame(CGRectMake(w - kReorderControlWidth, 0, kReorderControlWidth, h));
        right -= kReorderControlWidth;
    } else if (reorderControl_) {
        reorderControl_->removeFromSuperview();
        reorderControl_.reset();
    }

    // rebuildAccessory takes a custom view out in editing mode, and then the built accessory is
    // the one to place. May be null.
    UIView* accessory = accessoryView_ && accessoryView_->superview() == this ? accessoryView_.get() : builtAccessory_.get();
    if (showingDeleteConfirmation_ && deleteButton_) {
        deleteButton_->setFrame(CGRectMake(w - kDeleteButtonWidth, 0, kDeleteButtonWidth, h));
        right = w - kDeleteButtonWidth;
        // Hidden rather than removed, so it returns in the branch below once the delete button is
        // gone.
        if (accessory) accessory->setHidden(true);
    } else if (accessory) {
        accessory->setHidden(false);
        CGSize size = accessory->frame().size;
        // A built accessory fills the row's height and has its margin in its width. A custom view
        // keeps its own size, is centred and gets the margin added: one of 50 by 30 in a row of
        // 320 by 44 lands at x 255, y 7.
        if (accessory == builtAccessory_.get()) size = {size.width, h};
        double x = right - size.width - (accessory == accessoryView_.get() ? kAccessoryMargin : 0);
        accessory->setFrame(CGRectMake(x, (h - size.height) / 2, size.width, size.height));
        right = x;
    }
    contentView_->setFrame(CGRectMake(left, 0, std::max(0.0, right - left), h));

    // The labels within the content view.
    double cw = contentView_->bounds().size.width;
    double x = kAccessoryMargin;
    if (imageView_->image()) {
        CGSize size = imageView_->image()->size();
        // Only the height is cut to the row's; the width stays. An image of 29 by 60 in a 44 high
        // row gets a frame of 29 by 44, and the text starts at 15 + 29 + 15 = 59.
        size.height = std::min(size.height, h);
        imageView_->setHidden(false);
        imageView_->setFrame(CGRectMake(kAccessoryMargin, (h - size.height) / 2, size.width, size.height));
        x = kAccessoryMargin + size.width + kAccessoryMargin;
    } else {
        imageView_->setHidden(true);
    }
    double textWidth = std::max(0.0, cw - x - kAccessoryMargin);
    switch (style_) {
    case UITableViewCellStyle::Default: textLabel_->setFrame(CGRectMake(x, 0, textWidth, h)); break;
    case UITableViewCellStyle::Value1: {
        // The detail text is served first and the title gets what is left, less a gap of 8. With
        // 290 to share and a detail of 60, the title is 222 wide; a detail that needs all 290
        // leaves it nothing.
        double dw = std::min(textWidth, detailTextLabel_->sizeThatFits({textWidth, h}).width);
        detailTextLabel_->setFrame(CGRectMake(cw - kAccessoryMargin - dw, 0, dw, h));
        textLabel_->setFrame(CGRectMake(x, 0, std::max(0.0, textWidth - dw - 8), h));
        break;
    }
    case UITableViewCellStyle::Value2: {
        // A title column of 67, narrower in a tight row, then a gap of 6. In a width of 320 the
        // title spans 15 to 82 and the detail 88 to 305.
        double column = std::min(67.0, textWidth);
        textLabel_->setFrame(CGRectMake(kAccessoryMargin, 0, column, h));
        detailTextLabel_->setFrame(CGRectMake(kAccessoryMargin + column + 6, 0, std::max(0.0, cw - kAccessoryMargin - column - 6 - kAccessoryMargin), h));
        break;
    }
    case UITableViewCellStyle::Subtitle: {
        // A label of many lines is as tall as its text wraps at its width, so nothing it draws
        // reaches past it, and one without text takes no room; the two stand centred together,
        // from the top when they fill the row.
        double th = textLabel_->text().empty() ? 0 : subtitleLabelHeight(*textLabel_, textWidth);
        double dh = detailTextLabel_->text().empty() ? 0 : subtitleLabelHeight(*detailTextLabel_, textWidth);
        // With heights of 20 and 14 in a row of 44, y is 5 and the detail starts at 25. Texts
        // taller than the row would give a negative y, so they start at 0.
        double y = std::max(0.0, (h - th - dh) / 2);
        textLabel_->setFrame(CGRectMake(x, y, textWidth, th));
        detailTextLabel_->setFrame(CGRectMake(x, y + th, textWidth, dh));
        break;
    }
    }
}

void UITableViewCell::drawRect(CGRect) {
    if (separatorStyle_ == UITableViewCellSeparatorStyle::None) return;
    CGContext* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGRect b = bounds();
    c->setFillColor(separatorColor_.cgColor());
    c->fillRect(CGRectMake(separatorInset_, b.size.height - 0.5, std::max(0.0, b.size.width - separatorInset_), 0.5));
}
