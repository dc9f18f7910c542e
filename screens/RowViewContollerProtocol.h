#pragma once

// What the grid host asks of the row view that draws its rows. Members the host calls only
// when a row view implements them have a default that does what "not implemented" means to
// the host; the others every row view answers.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/NSIndexPath.h"
#include "platform/ui/UIColor.h"

class UIView;
class UICollectionViewLayout;

class RowViewContollerProtocol {
public:
    virtual ~RowViewContollerProtocol() = default;

    // Fills the content view of a cell for the row; the cell is reused, so the content view
    // may still hold what another row put there.
    virtual void createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) = 0;
    // The size of that row's cell; std::nullopt when every row has getRowSize.
    virtual std::optional<CGSize> getRowSizeForIndex(std::uint64_t index) { return std::nullopt; }
    virtual CGSize getRowSize() = 0;
    // Fills the section header (column grids only).
    virtual void CreateHeader(UIView& header) {}
    virtual std::int64_t getSpacing() = 0;
    // Forgets what was measured for the rows shown before (after a load or a rotation).
    virtual void clear() {}
    // The colour a row returns to when it loses the selection.
    virtual UIColor rowbackColor(std::uint64_t index) = 0;
    // Rows per page of a bridge request; -1 asks for every row.
    virtual std::int64_t pageSize() = 0;
    // The layout of the collection view; the same object every time.
    virtual std::shared_ptr<UICollectionViewLayout> collectionViewLayout() = 0;
    // A dragged item passes over another place, and is dropped.
    virtual void WillMoveItemFromIndex(const NSIndexPath& from, const NSIndexPath& to) {}
    virtual void DidMoveItemFromIndex(const NSIndexPath& from, const NSIndexPath& to) {}
};
