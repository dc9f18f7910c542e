/*
 * The pad is its own data source and delegate: it makes one themed button per cell, reuses it as
 * cells scroll by, and gives it the keyword of its index. A tap comes back from the button to the
 * pad, which takes the word from the button's title, turns it into the keyword to type and hands
 * it to the parent, if that still lives. Each layout pass first fits the scroll insets to the safe
 * area, then lays out the keys, then puts the scroll position right if the insets changed.
 */
#include "Controller/QueryStudio/SqlKeyboardView.h"

#include <algorithm>

#include "foundation/DeviceHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "toolkit/ThemedButton.h"

namespace {

const char* const kCellIdentifier = "cvCell";
// Five keys stand one above the other in the 200 high pad: 5 * 30 and four gaps of 5 make 170,
// within the 190 left between the margins. Before any inset, 36 keywords thus take eight columns.
const CGSize kKeySize{80, 30};
const double kSpacing = 5;

// The key face keeps the word as it has always read; what it types is the keyword a server takes.
std::string typedKeyword(const std::string& keyword) { return keyword == "CONSTAINT" ? "CONSTRAINT" : keyword; }

}  // namespace

SqlKeyboardView::SqlKeyboardView(CGRect frame, UICollectionViewLayoutPtr layout) : UICollectionView(frame, std::move(layout)) {}

// The set-up is done here and not in the constructor because the pad is given to itself as a
// shared pointer, which exists only once make_shared has returned.
SqlKeyboardViewPtr SqlKeyboardView::initWithParent(const std::shared_ptr<SqlKeyboardProtocol>& parent) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
    layout->setSectionInset({kSpacing, kSpacing, kSpacing, kSpacing});
    layout->setMinimumInteritemSpacing(kSpacing);
    layout->setMinimumLineSpacing(kSpacing);
    layout->setItemSize(kKeySize);

    const double width = DeviceHelper::getScreenSize().size.width;
    auto pad = std::make_shared<SqlKeyboardView>(CGRectMake(0, 0, width, padHeight), layout);
    pad->parent_ = parent;
    pad->initKeywords();
    pad->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    if (ThemePtr theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) pad->setBackgroundColor(theme->toolbarColor());
    // cellForItemAtIndexPath dequeues by this identifier, so the class is registered before the
    // data source is set.
    pad->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), kCellIdentifier);
    pad->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(pad));
    pad->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(pad));
    return pad;
}

void SqlKeyboardView::initKeywords() {
    // "CONSTAINT" is the face the pad has always shown; the key types CONSTRAINT.
    keywords_ = {"SELECT", "*",      "FROM",   "WHERE", "DISTINCT", "ORDER BY",  "GROUP BY", "HAVING",    "OR",
                 "AND",    "JOIN",   "INNER",  "LEFT",  "RIGHT",    "INSERT",    "UPDATE",   "DELETE",    "CREATE",
                 "ALTER",  "DROP",   "IF",     "ELIF",  "CASE",     "WHEN",      "THEN",     "BEGIN",     "END",
                 "TABLE",  "VIEW",   "INDEX",  "PROCEDURE", "FUNCTION", "CONSTAINT", "TRIGGER", "COMMIT", "ROLLBACK"};
}


std::int64_t SqlKeyboardView::numberOfItemsInSection(UICollectionView&, std::int64_t) { return std::int64_t(keywords_.size()); }

UICollectionViewCellPtr SqlKeyboardView::cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    UICollectionViewCellPtr cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    // A fresh cell has no view with this tag and gets its button below; a reused one already has
    // it, and only title and font change.
    auto key = dynamic_cast<ThemedButton*>(cell->contentView()->viewWithTag(keyTag));
    if (!key) {
        cell->setBackgroundColor(UIColor::clearColor());
        auto made = std::make_shared<ThemedButton>(CGRectMake(0, 0, kKeySize.width, kKeySize.height));
        made->setTag(keyTag);
        // The action holds the pad weakly: the pad holds its cells, they hold the buttons, and a
        // strong pointer here would close the circle.
        std::weak_ptr<SqlKeyboardView> weak = std::static_pointer_cast<SqlKeyboardView>(shared_from_this());
        made->addTarget(
            [weak](UIControl& sender) {
                if (auto self = weak.lock()) self->buttonClicked(sender);
            },
            UIControlEventTouchUpInside);
        cell->contentView()->addSubview(made);
        // The raw pointer outlives `made` because the content view now holds the button.
        key = made.get();
    }
    const std::string& keyword = keywords_[std::size_t(indexPath.item())];
    key->setTitle(keyword, UIControlStateNormal);
    // The font is chosen on every pass, since a reused cell may have shown "*" in its larger bold
    // face before.
    if (keyword == "*") {
        key->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20));
    } else if (ThemePtr theme = QuorAppDelegate::ApplicationDelegate()->currentStyle()) {
        key->titleLabel()->setFont(theme->subbuttonTitleFont());
    }
    return cell;
}

void SqlKeyboardView::buttonClicked(UIControl& sender) {
    auto key = dynamic_cast<UIButton*>(&sender);
    auto listener = parent_.lock();
    if (key && listener) listener->clickedSql(typedKeyword(key->currentTitle()));
}

void SqlKeyboardView::layoutSubviews() {
    // Read before the insets change, because they move the start itself: with a new left inset of
    // 39 the first keys lie at -39, and an offset of 0 would no longer count as the start.
    const bool atStart = contentOffset().x <= minimumContentOffset().x;
    const bool moved = keepKeysInSafeArea();
    UICollectionView::layoutSubviews();
    if (!moved) return;
    // A pad at its first keys stays there; one scrolled on stays within its keys, laid out anew.
    const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    const CGPoint offset = CGPointMake(atStart ? low.x : std::clamp(contentOffset().x, low.x, high.x), low.y);
    if (offset != contentOffset()) setContentOffset(offset);
}

bool SqlKeyboardView::keepKeysInSafeArea() {
    // The keys' own margin may lie in the notch's band or the strip: only the keys keep out.
    const UIEdgeInsets safe = safeAreaInsets();
    // The layout already leaves 5 around the keys, so only the rest of the safe area is added: a
    // notch of 44 gives an inset of 39, and 39 + 5 puts the first key at 44. Where the safe area
    // is 0, max keeps the inset from becoming -5.
    const UIEdgeInsets inset{0, std::max(0.0, safe.left - kSpacing), std::max(0.0, safe.bottom - kSpacing),
                             std::max(0.0, safe.right - kSpacing)};
    // Unchanged insets end the work here; otherwise every layout pass would invalidate the layout
    // again.
    if (inset == contentInset()) return false;
    setContentInset(inset);
    if (const UICollectionViewLayoutPtr& layout = collectionViewLayout()) layout->invalidateLayout();
    return true;
}
