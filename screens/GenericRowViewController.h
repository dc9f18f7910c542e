#pragma once

// Rows drawn as tiles: an optional image, a text, an optional disclosure control and, on
// screens that ask for them, edit and delete buttons a left swipe reveals. A tile fills the
// width on a phone; on a pad tiles stand in columns that the data controller chooses or that
// follow from the width. Cells are reused: their parts are found again by tag (4000 image,
// 3000 text, 2000 disclosure, 2001 edit, 2002 delete) and changed only where they differ.

#include <cstdint>
#include <memory>

#include <string>

#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImageView.h"
#include "screens/RowViewContoller.h"

class MainCollectionViewController;
class TilesButtonView;

class GenericRowViewController : public RowViewContoller {
public:
    static constexpr std::int64_t imageTag = 4000;
    static constexpr std::int64_t textTag = 3000;
    static constexpr std::int64_t disclosureTag = 2000;
    static constexpr std::int64_t editTag = 2001;
    static constexpr std::int64_t deleteTag = 2002;

    std::string className() const override { return "GenericRowViewController"; }

    // The host as the grid screen.
    std::shared_ptr<MainCollectionViewController> mainGridViewController() const;

    void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) override;
    CGSize getRowSize() override;
    UIColor rowbackColor(std::uint64_t index) override;
    // The tiles preference when it is at least 1, else every row.
    std::int64_t pageSize() override;
    // A vertical flow layout with the spacing as section insets; made once.
    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() override;

    // Shows and places, or hides, the edit and delete buttons of one tile.
    void addTilesButtons(CGSize cellSize, UIView& contentView, std::uint64_t index);
    TilesButtonView* createTilesButton(CGRect frame, std::int64_t tag, UIView& contentView, std::uint64_t index);
    void hideTilesButton(std::int64_t tag, UIView& contentView);
    void tapOnTilesButton(UIGestureRecognizer& recognizer);
    // Tile columns on a pad: the data controller's choice, else what fits.
    std::uint64_t ipadcolumns();
    std::uint64_t dynamicColumns();

private:
    // Shows the themed image in the view, which runs the action when tapped, in the content view.
    void addTappable(UIView& contentView, const std::shared_ptr<UIImageView>& view, const std::string& image,
                     void (GenericRowViewController::*action)(UIGestureRecognizer&));
    // The width the host gives its grid.
    float gridWidth();
};
