/*
 * Draws a sort key as a single label, taking the row lookup, the clearing and the label from
 * FilterRowViewController.
 */
#include "screens/SortRowViewController.h"

#include "bridge/Sort.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/StringFormat.h"

void SortRowViewController::createRow(UIView& contentView, std::uint64_t index, CGSize) {
    // Clearing comes before the lookup, so a tile whose row is not a Sort ends up blank.
    FilterRowViewController::clearTile(contentView);
    auto sort = FilterRowViewController::rowObject<Sort>(*this, index);
    if (!sort) return;
    const std::string direction = sort->Ascending ? LocalizedStrings::Ascending() : LocalizedStrings::Descending();
    contentView.addSubview(FilterRowViewController::tileLabel(CGRectMake(0, 0, 200, FilterRowViewController::lineHeight),
                                     stringWithFormat("%@ %@", {Value(sort->Header.value_or("")), Value(direction)})));
}
