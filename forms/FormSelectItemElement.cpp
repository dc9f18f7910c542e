/*
 * One row of a select section, standing for the item at its index. The section owns the list of
 * chosen indexes; the row only reads and edits it, and draws a check when its own index is in it.
 * A tap changes that list and updates the cells on screen directly, without a reload. Cells shown
 * later take their check from the same list in showInCell.
 */
#include "forms/FormSelectItemElement.h"

#include <algorithm>

#include "forms/FormSelectSection.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"

namespace {

// Clears both, since the check may be the standard accessory or a picture view.
void clearCheck(UITableViewCell& cell) {
    cell.setAccessoryType(UITableViewCellAccessoryType::None);
    cell.setAccessoryView(nullptr);
}

}  // namespace

// With no section, or an index past the items, the title stays empty: for three items the last
// index with a title is 2.
FormSelectItemElement::FormSelectItemElement(std::size_t index, const std::shared_ptr<FormSelectSection>& selectSection)
    : selectSection_(selectSection), index_(index) {
    if (selectSection && index < selectSection->items().size()) setTitle(selectSection->items()[index].description());
}

const PropertyTable& FormSelectItemElement::classProperties() {
    using E = FormSelectItemElement;
    static const PropertyTable table =
        PropertyTable::declare<E>(FormLabelElement::classProperties())
            .property("checkmarkImage", &E::checkmarkImage, &E::setCheckmarkImage)
            // Only the picture is kept: reading the name gives nothing.
            .property("checkmarkImageNamed", [](const E&) { return std::optional<std::string>(); },
                      [](E& e, std::optional<std::string> name) {
                          // No name removes the picture, which brings back the standard checkmark.
                          if (name) e.setCheckmarkImageNamed(*name);
                          else e.setCheckmarkImage(nullptr);
                      });
    return table;
}

void FormSelectItemElement::setCheckmarkImageNamed(const std::string& name) { checkmarkImage_ = UIImage::imageNamed(name); }

// Sets one form of check and resets the other, so a cell that had the other kind does not keep it.
void FormSelectItemElement::updateCell(UITableViewCell& cell) {
    if (checkmarkImage_) {
        cell.setAccessoryType(UITableViewCellAccessoryType::None);
        auto check = std::make_shared<UIImageView>(checkmarkImage_);
        check->sizeToFit();
        cell.setAccessoryView(check);
    } else {
        cell.setAccessoryType(UITableViewCellAccessoryType::Checkmark);
        cell.setAccessoryView(nullptr);
    }
}

// The base fills the cell first; the selection style and the accessory are then set over its work.
// If the section is gone, the chosen list is empty and the row shows no check.
void FormSelectItemElement::showInCell(UITableViewCell& cell) {
    FormLabelElement::showInCell(cell);
    cell.setSelectionStyle(isEnabled() ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    auto section = selectSection_.lock();
    const auto& chosen = section ? section->selectedIndexes() : std::vector<std::uint64_t>();
    if (std::find(chosen.begin(), chosen.end(), index_) != chosen.end()) updateCell(cell);
    else cell.setAccessoryType(UITableViewCellAccessoryType::None);
}

void FormSelectItemElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    auto keep = selfRoot();
    FormLabelElement::selected(controller, indexPath);
    auto section = selectSection_.lock();
    UITableView* table = controller.formTableView();
    if (!section) return;
    // There is no cell when the row is off screen; the chosen list is still changed below.
    UITableViewCellPtr cell = table ? table->cellForRowAtIndexPath(indexPath) : nullptr;
    std::vector<std::uint64_t>& chosen = section->mutableSelectedIndexes();
    auto mine = std::find(chosen.begin(), chosen.end(), index_);
    // Each tap toggles, and the list keeps the order of choosing: from {2, 0}, tapping 1 gives {2,
    // 0, 1}, and tapping 2 then gives {0, 1}.
    if (section->multipleAllowed()) {
        if (mine != chosen.end()) {
            chosen.erase(mine);
            if (cell) clearCheck(*cell);
        } else {
            chosen.push_back(index_);
            if (cell) updateCell(*cell);
        }
    } else if (mine != chosen.end()) {
        // Otherwise the tap leaves the single choice in place, though onSelected still runs.
        if (section->deselectAllowed()) {
            chosen.erase(mine);
            if (cell) clearCheck(*cell);
        }
    } else {
        // The new choice takes the old one's place: from {2}, tapping 0 removes 2, unchecks its
        // row if it has a cell, and leaves {0}.
        if (!chosen.empty()) {
            const std::uint64_t old = chosen.front();
            chosen.erase(chosen.begin());
            for (const FormElementPtr& row : section->elements()) {
                auto item = std::dynamic_pointer_cast<FormSelectItemElement>(row);
                // The old row is found by its item index, not its position, because the section
                // may also hold rows of other kinds.
                if (!item || item->index() != old || !table) continue;
                if (std::optional<NSIndexPath> path = item->getIndexPath())
                    if (UITableViewCellPtr oldCell = table->cellForRowAtIndexPath(*path)) {
                        clearCheck(*oldCell);
                        oldCell->setNeedsDisplay();
                    }
            }
        }
        if (cell) updateCell(*cell);
        chosen.push_back(index_);
    }
    // Called once the list and the cells are up to date, so the block sees the new choice.
    if (section->onSelected()) section->onSelected()();
    if (table) table->deselectRowAtIndexPath(indexPath, true);
}
