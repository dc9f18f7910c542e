#pragma once

// Tiles a person can put in order: a long press lifts a tile and a pan moves it. The data
// controller's rows follow the tile while it passes over the others, so when it is dropped
// they already hold the new order; a data controller with "itemsReorderd" is told then (the
// filter and sort screens hand the order to the screen that opened them).

#include <string>

#include "screens/GenericRowViewController.h"

class GenericOrderableRowViewController : public GenericRowViewController {
public:
    std::string className() const override { return "GenericOrderableRowViewController"; }

    // A vertical reordering flow layout with the spacing as section insets; made once.
    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() override;
    // Moves the row from one place to the other; places past the rows change nothing.
    void WillMoveItemFromIndex(const NSIndexPath& from, const NSIndexPath& to) override;
    // The drop: "itemsReorderd" when the data controller has it, the dropped row selected, then
    // the screen reloaded (with the hook) or redrawn (without).
    void DidMoveItemFromIndex(const NSIndexPath& from, const NSIndexPath& to) override;
};
