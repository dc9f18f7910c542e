/*
 * Lets the base build the row, then collapses the disclosure of reference rows, which it finds by
 * tag.
 */
#include "Controller/VisualStudio/VisualStudioExplorerRowViewController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "screens/CollectionViewController.h"

void VisualStudioExplorerRowViewController::createRow(UIView& contentView, std::uint64_t index, CGSize cellSize) {
    GenericRowViewController::createRow(contentView, index, cellSize);
    UIView* disclosure = contentView.viewWithTag(disclosureTag);
    auto host = gridViewController();
    const BaseDataControllerPtr data = host ? host->dataController() : nullptr;
    if (!disclosure || !data || !data->table()) return;
    // Resized rather than removed, so the view can still be found by its tag. The base has to
    // build the row first.
    if (columnText(data->getRowData(index), "Type", data->table()->Columns) == "Reference") disclosure->setFrame(CGRectZero);
}
