#pragma once

// The SQL keyword pad that stands in for the keyboard: 36 keywords on buttons in a
// sideways-scrolling grid; a tapped keyword goes to the pad's parent (the keyboard bar),
// which puts it into the field being edited. On a notched phone the keys keep clear of the
// notch and of the home indicator's strip, which the pad's colour still fills.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIControl.h"

class SqlKeyboardView;
using SqlKeyboardViewPtr = std::shared_ptr<SqlKeyboardView>;

// What hears a tapped keyword.
class SqlKeyboardProtocol {
public:
    virtual ~SqlKeyboardProtocol() = default;
    virtual void clickedSql(const std::string& sql) {}
};

class SqlKeyboardView : public UICollectionView, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    static constexpr double padHeight = 200;
    static constexpr std::int64_t keyTag = 100;

    // As wide as the screen in its present orientation, 200 high; the parent is not owned.
    static SqlKeyboardViewPtr initWithParent(const std::shared_ptr<SqlKeyboardProtocol>& parent);

    SqlKeyboardView(CGRect frame, UICollectionViewLayoutPtr layout);

    std::string className() const override { return "SqlKeyboardView"; }

    void initKeywords();
    // What the keys show, in order.
    const std::vector<std::string>& keywords() const { return keywords_; }
    std::shared_ptr<SqlKeyboardProtocol> parent() const { return parent_.lock(); }
    // A key's action: its title to the parent.
    void buttonClicked(UIControl& sender);

    using UICollectionView::cellForItemAtIndexPath;
    using UICollectionView::numberOfItemsInSection;
    std::int64_t numberOfItemsInSection(UICollectionView& collectionView, std::int64_t section) override;
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;

    void layoutSubviews() override;

private:
    // The scroll's insets keep the keys within the safe area where the pad reaches out of it;
    // whether they changed.
    bool keepKeysInSafeArea();

    std::weak_ptr<SqlKeyboardProtocol> parent_;
    std::vector<std::string> keywords_;
};
