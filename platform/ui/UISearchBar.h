#pragma once

// A search field in a bar: a rounded text field with a placeholder, an optional "Cancel"
// bar button item beside it (made when first shown, so the appearance defaults for bar button
// items inside search bars reach it) and an optional bookmark button inside it (shown while
// the field is empty). It tells its delegate of editing, of every change of the text (after asking
// whether the change may happen, with UTF-16 ranges), of the search key and of its buttons.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UTF16.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"

class UISearchBar;

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar& searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar& searchBar) {}
    virtual bool searchBarShouldEndEditing(UISearchBar& searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar& searchBar) {}
    virtual void textDidChange(UISearchBar& searchBar, const std::string& searchText) {}
    virtual bool shouldChangeTextInRange(UISearchBar& searchBar, NSRange range, const std::string& text) { return true; }
    virtual void searchBarSearchButtonClicked(UISearchBar& searchBar) {}
    virtual void searchBarBookmarkButtonClicked(UISearchBar& searchBar) {}
    virtual void searchBarCancelButtonClicked(UISearchBar& searchBar) {}
};

enum class UISearchBarStyle { Default, Prominent, Minimal };

class UISearchBar : public UIView {
public:
    explicit UISearchBar(CGRect frame = CGRectMake(0, 0, 320, 44));
    ~UISearchBar() override;

    std::string className() const override { return "UISearchBar"; }

    const std::string& text() const;
    // By code: the delegate hears nothing.
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    bool showsBookmarkButton() const { return showsBookmark_; }
    void setShowsBookmarkButton(bool shows);
    UISearchBarStyle searchBarStyle() const { return style_; }
    void setSearchBarStyle(UISearchBarStyle style) { style_ = style; setNeedsDisplay(); }
    std::optional<UIColor> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<UIColor> color) {
        noteExplicitlySet("barTintColor");
        barTint_ = std::move(color);
        setNeedsDisplay();
    }
    // Stretched over the whole bar in place of the bar tint.
    const UIImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(UIImagePtr image) {
        noteExplicitlySet("backgroundImage");
        backgroundImage_ = std::move(image);
        setNeedsDisplay();
    }
    UIKeyboardType keyboardType() const { return field_->keyboardType(); }
    void setKeyboardType(UIKeyboardType type) { field_->setKeyboardType(type); }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { field_->setInputAccessoryView(std::move(view)); }
    std::shared_ptr<UIView> inputAccessoryView() const override { return field_->inputAccessoryView(); }

    std::weak_ptr<UISearchBarDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<UISearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    // The parts, for finders and tests.
    UITextField* searchField() const { return field_.get(); }
    UIButton* cancelButton() const { return showsCancel_ ? cancel_.get() : nullptr; }
    const UIBarButtonItemPtr& cancelItem() const { return cancelItem_; }
    UIButton* bookmarkButton() const { return bookmark_ && !bookmark_->isHidden() ? bookmark_.get() : nullptr; }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    bool isFirstResponder() const { return field_->isFirstResponder(); }

    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    class FieldDelegate;
    friend class FieldDelegate;
    void updateBookmark();

    std::shared_ptr<UITextField> field_;
    UIBarButtonItemPtr cancelItem_;
    std::shared_ptr<UIButton> cancel_;
    std::shared_ptr<UIButton> bookmark_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<UISearchBarDelegate> delegate_;
    bool showsCancel_ = false;
    bool showsBookmark_ = false;
    UISearchBarStyle style_ = UISearchBarStyle::Default;
    std::optional<UIColor> barTint_;
    UIImagePtr backgroundImage_;
};
