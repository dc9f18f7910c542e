#pragma once

// The base of every row view: the object a grid host asks how its rows look (see
// RowViewContollerProtocol). It holds no rows; it reads them from its host and the host's data
// controller. Made by the host from the screen's class, then given the host with
// initWithParent. Main queue only.

#include <cstdint>
#include <memory>

#include <functional>
#include <optional>

#include "platform/foundation/Object.h"
#include "screens/RowViewContollerProtocol.h"

class CollectionViewController;
class UIGestureRecognizer;
class RowViewContoller;
using RowViewContollerPtr = std::shared_ptr<RowViewContoller>;

class RowViewContoller : public Object, public RowViewContollerProtocol {
public:
    std::string className() const override { return "RowViewContoller"; }

    // Plain initialisation, then the host.
    void initWithParent(const std::shared_ptr<CollectionViewController>& host) { gridViewController_ = host; }

    // 10 points on a phone, 15 otherwise.
    std::int64_t getSpacing() override;

    // True while the tiles show their edit and delete buttons; switched by the host's swipes.
    bool editing() const { return editing_; }
    void setEditing(bool editing) { editing_ = editing; }
    // The tile buttons rows offer: 0 none, non-zero a delete button, bit value 2 an edit
    // button too. Copied from the data controller before every redraw.
    std::int8_t tilesButtons() const { return tilesButtons_; }
    void setTilesButtons(std::int8_t buttons) { tilesButtons_ = buttons; }
    // The host; not owned.
    std::shared_ptr<CollectionViewController> gridViewController() const { return gridViewController_.lock(); }
    void setGridViewController(const std::shared_ptr<CollectionViewController>& host) { gridViewController_ = host; }
    const std::shared_ptr<UICollectionViewLayout>& layout() const { return layout_; }
    void setLayout(std::shared_ptr<UICollectionViewLayout> layout) { layout_ = std::move(layout); }

    // The action of a row's disclosure control (a DisclosureView): selects its row, then opens
    // it. A control left on a cell of a row that is no longer shown does nothing.
    void localtapOnDisclousure(UIGestureRecognizer& recognizer);
    // Whether the row is one the host shows now.
    bool isShownRow(std::uint64_t index) const;
    // The widths by column Name the columns were laid out with; std::nullopt for a row view of
    // no columns, and before they are measured.
    virtual std::optional<Dictionary> laidOutColumnWidths() const { return std::nullopt; }

protected:
    // One tap on the view runs the action on this row view, while both live.
    void addTapRecognizer(UIView& view, std::function<void(RowViewContoller& self, UIGestureRecognizer& recognizer)> action);
    // Sets the frame only when it changes, so that an unchanged row lays out nothing again.
    static void setFrameIfDifferent(UIView& view, CGRect frame);

private:
    bool editing_ = false;
    std::int8_t tilesButtons_ = 0;
    std::weak_ptr<CollectionViewController> gridViewController_;
    std::shared_ptr<UICollectionViewLayout> layout_;
};
