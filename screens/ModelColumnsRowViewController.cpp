/*
 * Lays out and draws a grid whose captions, widths and values come from the data controller.
 * getRowSize, CreateHeader and createRow each begin with initColumns, which measures once until
 * clear, so header and rows share the same widths. Both then place views from left to right along
 * a running x: the disclosure, the row image if there is one, then one view per caption. Views are
 * found by tag, and hideOthers gets the tags in use.
 */
#include "screens/ModelColumnsRowViewController.h"

#include "platform/foundation/StringFormat.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "screens/BaseDataController.h"
#include "screens/CollectionViewController.h"
#include "toolkit/RowHeaderLabel.h"

void ModelColumnsRowViewController::initColumns() {
    if (measured_) return;
    // Until clear resets the flag, later calls keep the image, captions and widths as they are.
    measured_ = true;
    refreshImage();
    auto data = dataController();
    headers_ = data ? data->columnHeaders() : std::vector<std::string>{};
    const std::vector<double> given = data ? data->columnWidths() : std::vector<double>{};
    widths_.assign(headers_.size(), 0);
    double textWidth = 0;
    for (std::size_t k = 0; k < headers_.size(); ++k) {
        // A caption beyond the end of the given widths gets 0.
        widths_[k] = k < given.size() ? given[k] : 0;
        if (!isImageColumn(headers_[k])) textWidth += widths_[k];
    }
    auto host = gridViewController();
    const double viewWidth = host ? host->view()->bounds().size.width : 0;
    // Without a host the width is 0 and the given widths stay. Otherwise text columns of 100 and
    // 200 in a view 600 wide grow by 600 / 300 = 2, to 200 and 400. Image columns are not
    // stretched, and columns too wide for the view are not shrunk.
    if (viewWidth <= textWidth || textWidth <= 0) return;
    for (std::size_t k = 0; k < headers_.size(); ++k)
        if (!isImageColumn(headers_[k])) widths_[k] *= viewWidth / textWidth;
}

void ModelColumnsRowViewController::clear() {
    ColumnsRowViewController::clear();
    measured_ = false;
}

std::string ModelColumnsRowViewController::headerText(const std::string& header) const {
    if (isImageColumn(header)) return "";
    // If several sorts name this header, the last one gives the mark.
    std::string mark;
    auto data = dataController();
    for (const SortPtr& sort : data ? data->sorts() : std::vector<SortPtr>{})
        if (sort && sort->Header == header) mark = sort->Ascending ? "↓" : "↑";
    return mark + header;
}

CGSize ModelColumnsRowViewController::getRowSize() {
    initColumns();
    double width = 0;
    for (double columnWidth : widths_) width += columnWidth;
    if (image_) width += markColumnWidth;
    if (hasDisclosure()) width += markColumnWidth;
    return {width, rowHeight};
}

void ModelColumnsRowViewController::CreateHeader(UIView& header) {
    initColumns();
    std::set<std::int64_t> shown{disclosureHeaderTag, rowImageTag};
    double x = placeDisclosureHeader(header);
    if (image_) {
        placeHeaderLabel(header, rowImageTag, CGRectMake(x, 0, markColumnWidth, rowHeight), "");
        x += markColumnWidth;
    } else if (UIView* stale = header.viewWithTag(rowImageTag)) {
        stale->setHidden(true);
    }
    for (std::size_t k = 0; k < headers_.size(); ++k) {
        const auto tag = std::int64_t(k) + columnTagBase;
        bool made = false;
        RowHeaderLabel& label = placeHeaderLabel(header, tag, CGRectMake(x, 0, widths_[k], rowHeight), headerText(headers_[k]), &made);
        // Only a new label gets a recogniser: the label is found again by its tag on later calls,
        // and another recogniser each time would report one tap repeatedly.
        if (made)
            addTapRecognizer(label, [](RowViewContoller& self, UIGestureRecognizer& tap) {
                static_cast<ModelColumnsRowViewController&>(self).headerLabelTouched(tap);
            });
        shown.insert(tag);
        x += widths_[k];
    }
    hideOthers(header, shown);
}

void ModelColumnsRowViewController::headerLabelTouched(UIGestureRecognizer& recognizer) {
    UIView* label = recognizer.view();
    auto data = dataController();
    // A tag of columnTagBase + 2 means column 2. A smaller tag belongs to no caption and would
    // wrap round in the unsigned cast.
    if (!label || !data || label->tag() < columnTagBase) return;
    data->headerLabelTouched(std::uint64_t(label->tag() - columnTagBase));
}

void ModelColumnsRowViewController::createRow(UIView& contentView, std::uint64_t index, CGSize) {
    initColumns();
    paintRow(contentView, index);
    auto data = dataController();
    // A short list of values leaves the last cells empty.
    const Array values = data ? data->columnValues(index) : Array{};
    std::set<std::int64_t> shown{disclosureTag, rowImageTag};
    double x = placeDisclosure(contentView, index);
    if (image_) {
        std::optional<std::string> rowImage = image_;
        // The row's own answer replaces the common image even when it is empty.
        if (data && data->implementsGetDynamicImage()) rowImage = data->getDynamicImage(index);
        // A row without an image of its own keeps the column empty: its cells stay under
        // their captions.
        UIImagePtr picture;
        if (rowImage) {
            // An image made by the data controller goes before the named one, even if the pointer
            // it holds is null.
            std::optional<UIImagePtr> made = data ? data->getDynamicUIImage(index) : std::nullopt;
            picture = made ? *made : cellImage(*rowImage);
        }
        placeImage(contentView, rowImageTag, CGRectMake(x, 0, markColumnWidth, rowHeight), std::move(picture));
        x += markColumnWidth;
    } else if (UIView* stale = contentView.viewWithTag(rowImageTag)) {
        stale->setHidden(true);
    }
    for (std::size_t k = 0; k < headers_.size(); ++k) {
        const auto tag = std::int64_t(k) + columnTagBase;
        const Value value = k < values.size() ? values[k] : Value();
        if (isImageColumn(headers_[k]))
            placeImage(contentView, tag, CGRectMake(x, 0, markColumnWidth, rowHeight), cellImage(value.isString() ? value.asString() : std::string()));
        else
            placeText(contentView, tag, CGRectMake(x, 0, widths_[k], rowHeight), value.isNone() ? "" : stringWithFormat("%@", {value}));
        shown.insert(tag);
        x += widths_[k];
    }
    hideOthers(contentView, shown);
}
