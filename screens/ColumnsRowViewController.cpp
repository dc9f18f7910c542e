/*
 * Measures a result table's columns and lays out its header and rows from left to right, so that
 * captions and cells share the same x positions. CreateHeader, createRow and getRowSize start with
 * initColumns, which fills the width map and the row-image name and does nothing more until the
 * map is dropped. They then walk the table's columns, adding up widths from that one map. The
 * place functions find a part by tag or make it, and hideOthers ends each pass by hiding column
 * parts left from an earlier table. A change to widths or column order must reach header and rows
 * alike.
 */
#include "screens/ColumnsRowViewController.h"

#include <algorithm>
#include <cmath>

#include "foundation/Preferences.h"
#include "foundation/ShownText.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIImage+Themed.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UIImageView.h"
#include "screens/GridFlowLayout.h"
#include "screens/MainCollectionViewController.h"
#include "screens/QueryResultDataController.h"
#include "toolkit/DisclosureView.h"
#include "toolkit/RowHeaderLabel.h"
#include "toolkit/RowLabel.h"
#include "toolkit/ThemedLabelStyle.h"

namespace {

void show(UIView& view) {
    if (view.isHidden()) view.setHidden(false);
}

// The part of that tag when it is of that kind; one of another kind (the column changed from
// text to image) goes.
template <class T>
T* partWithTag(UIView& view, std::int64_t tag) {
    UIView* part = view.viewWithTag(tag);
    if (!part) return nullptr;
    if (auto* wanted = dynamic_cast<T*>(part)) return wanted;
    // Taking the wrong part out frees its tag: the caller makes a new part under the same tag, and
    // later lookups must not meet the old one.
    part->removeFromSuperview();
    return nullptr;
}

double widthOf(const std::string& text, const UIFont& font) { return font.sizeOfString(text).width; }

// Zero for a column without a name or without an entry, such as a hidden text column, so callers
// can add widths up without checking first.
double widthIn(const Dictionary& widths, const std::optional<std::string>& name) {
    const Value* width = name ? widths.find(*name) : nullptr;
    return width ? width->doubleValue() : 0;
}

}  // namespace

bool ColumnsRowViewController::isImageColumn(const std::string& name) { return name.starts_with(imageColumnPrefix); }

std::string ColumnsRowViewController::sampleText(std::uint64_t length) {
    // Clamped before anything is built, so a Length in the billions costs 256 letters; a Length of
    // 0 gives an empty sample.
    length = std::min(length, longestSample);
    // Up to 20 letters the sample is M alone, beyond that a mix. A length of 21 appends MaWq six
    // times, reaching 24 letters, and is cut back to 21.
    if (length <= 20) return std::string(length, 'M');
    std::string sample;
    sample.reserve(length);
    while (sample.size() < length) sample += "MaWq";
    sample.resize(length);
    return sample;
}

// Works in two passes, natural widths first and then the stretch, because the ratio needs the sum
// of the text widths. Without a table the map is empty; without a view controller the view counts
// as 0 wide and the natural widths stand.
Dictionary ColumnsRowViewController::getColumnWidths(const BaseDataController& data) {
    Dictionary widths;
    const ResponseTablePtr& table = data.table();
    if (!table) return widths;
    auto theme = currentTheme();
    const UIFont textFont = theme ? theme->RowLabelFont() : UIFont::systemFontOfSize(14);
    const UIFont headerFont = theme ? theme->RowLabelHeaderFont() : UIFont::systemFontOfSize(14);
    // A statement's result is headed by the names the statement gave its columns, and a number's
    // Length counts its bytes, not the letters it shows: there a text column is at least as
    // wide as its header reads whole.
    const bool wholeHeaders = dynamic_cast<const QueryResultDataController*>(&data) != nullptr;
    double textWidth = 0;
    for (const ResponseColumnPtr& column : table->Columns) {
        if (!column || !column->Name) continue;
        const std::string header = shownText(column->Header.value_or(""));
        if (isImageColumn(*column->Name)) {
            // A header measuring 42 makes the column 42 wide, while one measuring 12 leaves it at
            // 30.
            widths.set(*column->Name, Value(float(std::max(markColumnWidth, widthOf(header, headerFont)))));
        } else if (column->Hide == "N") {
            double width = widthOf(sampleText(column->Length), textFont);
            // A header measuring 70.2 asks for 71 plus the padding on both sides; the wider of
            // that and the sample wins.
            if (wholeHeaders) width = std::max(width, std::ceil(widthOf(header, headerFont)) + 2 * RowLabel::horizontalPadding);
            widths.set(*column->Name, Value(float(width)));
        }
    }
    // The map holds image columns too; they take no part in the stretch and stay out of the sum.
    for (const auto& [name, width] : widths)
        if (!isImageColumn(name)) textWidth += width.doubleValue();
    auto controller = data.viewController();
    const double viewWidth = controller ? controller->view()->bounds().size.width : 0;
    // Text columns of no width at all have nothing to stretch.
    if (viewWidth <= textWidth || textWidth <= 0) return widths;
    // With a view 320 wide and text columns of 100 and 60 the ratio is 2, and they become 200 and
    // 120. Image, row-image and disclosure columns are not in the sum, so they come on top of the
    // view's width.
    const double ratio = viewWidth / textWidth;
    for (const ResponseColumnPtr& column : table->Columns) {
        if (!column || !column->Name || isImageColumn(*column->Name) || column->Hide != "N") continue;
        if (Value* width = widths.find(*column->Name)) *width = Value(float(width->doubleValue() * ratio));
    }
    return widths;
}

// Gives nullptr without a host and also when the host is another kind of screen.
std::shared_ptr<MainCollectionViewController> ColumnsRowViewController::mainGridViewController() const {
    return std::dynamic_pointer_cast<MainCollectionViewController>(gridViewController());
}

std::shared_ptr<BaseDataController> ColumnsRowViewController::dataController() const {
    auto host = gridViewController();
    return host ? host->dataController() : nullptr;
}

bool ColumnsRowViewController::hasDisclosure() const {
    auto host = gridViewController();
    return host && host->screen() && host->screen()->disclosure;
}

void ColumnsRowViewController::refreshImage() {
    auto data = dataController();
    if (!data) {
        image_.reset();
        return;
    }
    // Asked before getImage: a data controller that names images row by row gets the column
    // whatever getImage would answer.
    if (data->implementsGetDynamicImage()) {
        image_ = std::string();
        return;
    }
    // A screen without an image has no row-image column.
    std::optional<std::string> named = data->getImage();
    // An empty name becomes no value, because an empty string in image_ would still reserve the
    // column.
    image_ = named && !named->empty() ? named : std::nullopt;
}

void ColumnsRowViewController::initColumns() {
    // The image is measured with the widths: both hold for one load.
    if (columnWidth_) return;
    refreshImage();
    auto data = dataController();
    // Without a data controller an empty map is stored, which counts as measured. Callers
    // dereference columnWidth_ right after this call, so it must be set on return.
    columnWidth_ = data ? getColumnWidths(*data) : Dictionary();
}

// ----- Sizes and look -----

CGSize ColumnsRowViewController::getRowSize() {
    initColumns();
    auto data = dataController();
    const ResponseTablePtr table = data ? data->table() : nullptr;
    double width = 0;
    if (table) {
        for (const ResponseColumnPtr& column : table->Columns)
            if (column) width += widthIn(*columnWidth_, column->Name);
        // Shown columns of 200 and 120 with a row image and a disclosure column make 200 + 120 +
        // 30 + 30 = 380.
        if (image_ && !table->Columns.empty()) width += markColumnWidth;
        if (hasDisclosure()) width += markColumnWidth;
    }
    // No table (its first page never came): no row, not even the disclosure column.
    return {width, rowHeight};
}

UIColor ColumnsRowViewController::rowbackColor(std::uint64_t index) {
    auto theme = currentTheme();
    if (!theme) return UIColor::whiteColor();
    return index % 2 == 1 ? theme->RowAlternateBackColor() : theme->RowBackColor();
}

std::int64_t ColumnsRowViewController::pageSize() {
    const PreferencesPtr& preferences = QuorAppDelegate::ApplicationDelegate()->currentPreferences();
    const Value rows = preferences ? preferences->rows() : Value();
    const std::int64_t count = rows.isNone() ? 0 : rows.intValue();
    // Missing preferences and an unset value both count as 0 and so give -1, as does a negative
    // setting; 25 stays 25.
    return count >= 1 ? count : -1;
}

std::shared_ptr<UICollectionViewLayout> ColumnsRowViewController::collectionViewLayout() {
    if (!layout()) setLayout(std::make_shared<GridFlowLayout>());
    return layout();
}

// ----- Header -----

void ColumnsRowViewController::CreateHeader(UIView& header) {
    initColumns();
    auto data = dataController();
    const ResponseTablePtr table = data ? data->table() : nullptr;
    // These two tags count as shown from the start because the code below shows or hides their
    // parts itself; both lie above columnTagBase, so hideOthers would otherwise hide them.
    std::set<std::int64_t> shown{disclosureHeaderTag, rowImageTag};
    // Without a table there is no column to stand over.
    double x = table ? placeDisclosureHeader(header) : 0;
    // placeDisclosureHeader was not called, so a caption left from an earlier table is given up to
    // hideOthers.
    if (!table) shown.erase(disclosureHeaderTag);
    if (image_ && table && !table->Columns.empty()) {
        placeHeaderLabel(header, rowImageTag, CGRectMake(x, 0, markColumnWidth, rowHeight), "");
        x += markColumnWidth;
    } else if (UIView* stale = header.viewWithTag(rowImageTag)) {
        stale->setHidden(true);
    }
    if (table) {
        for (const ResponseColumnPtr& column : table->Columns) {
            // Anything but "N" counts as hidden. createRow makes the same test, and the two must
            // agree or cells drift away from their captions.
            if (!column || column->Hide != "N") continue;
            const double width = widthIn(*columnWidth_, column->Name);
            const bool image = column->Name && isImageColumn(*column->Name);
            // Order 3 gives tag 103. Two columns with the same Order would share one part, so
            // Order has to be distinct within a table.
            const std::int64_t tag = std::int64_t(column->Order) + columnTagBase;
            placeHeaderLabel(header, tag, CGRectMake(x, 0, width, rowHeight), image ? "" : column->Header.value_or(""));
            shown.insert(tag);
            x += width;
        }
    }
    hideOthers(header, shown);
}

double ColumnsRowViewController::placeDisclosureHeader(UIView& header) {
    UIView* label = header.viewWithTag(disclosureHeaderTag);
    if (!hasDisclosure()) {
        if (label) label->setHidden(true);
        return 0;
    }
    // An existing caption only needs showing, since its frame and its empty text never vary.
    if (!label) placeHeaderLabel(header, disclosureHeaderTag, CGRectMake(0, 0, markColumnWidth, rowHeight), "");
    else show(*label);
    return markColumnWidth;
}

// The header view owns the label, so the reference holds only while the label stays in it. When
// given, made tells whether this call created the label.
RowHeaderLabel& ColumnsRowViewController::placeHeaderLabel(UIView& header, std::int64_t tag, CGRect frame,
                                                           const std::string& caption, bool* made) {
    const std::string text = shownText(caption);
    // A caption of one word shrinks a little to read whole over a column a shade too narrow
    // for it, the column keeping its width; a longer caption ends in an ellipsis there.
    const bool oneWord = text.find_first_of(" \t") == std::string::npos;
    auto* label = dynamic_cast<RowHeaderLabel*>(header.viewWithTag(tag));
    if (made) *made = !label;
    if (!label) {
        auto created = std::make_shared<RowHeaderLabel>(frame);
        created->setTag(tag);
        created->setText(text);
        created->setMinimumScaleFactor(smallestCaptionScale);
        created->setAdjustsFontSizeToFitWidth(oneWord);
        header.addSubview(created);
        return *created;
    }
    setFrameIfDifferent(*label, frame);
    if (label->text() != text) label->setText(text);
    // A reused label may go from one word to several, so shrinking is switched along with the
    // text; the smallest scale is the same for all captions and is set only at creation.
    if (label->adjustsFontSizeToFitWidth() != oneWord) label->setAdjustsFontSizeToFitWidth(oneWord);
    show(*label);
    return *label;
}

// ----- Rows -----

void ColumnsRowViewController::createRow(UIView& contentView, std::uint64_t index, CGSize) {
    initColumns();
    paintRow(contentView, index);
    auto host = gridViewController();
    auto data = dataController();
    const ResponseTablePtr table = data ? data->table() : nullptr;
    MenuGridDataPtr item = host ? host->getMenuGridData(index) : nullptr;
    auto row = item ? item->Data.asObjectOf<ResponseRow>() : nullptr;
    // An index without an item, or an item whose data is not a ResponseRow, gives no values. The
    // cells are still placed, so a reused view does not keep another row's content.
    const Dictionary values = row && table ? row->ToDictionary(table->Columns) : Dictionary();

    std::set<std::int64_t> shown{disclosureTag, rowImageTag};
    double x = placeDisclosure(contentView, index);
    std::optional<std::string> rowImage = image_;
    // A row's own name wins. Without one image_ stands, which refreshImage left empty for such a
    // data controller, so the row keeps a blank column and its cells stay aligned.
    if (data && data->implementsGetDynamicImage())
        if (std::optional<std::string> named = data->getDynamicImage(index)) rowImage = named;
    if (rowImage) {
        placeImage(contentView, rowImageTag, CGRectMake(x, 0, markColumnWidth, rowHeight), cellImage(*rowImage));
        x += markColumnWidth;
    } else if (UIView* stale = contentView.viewWithTag(rowImageTag)) {
        stale->setHidden(true);
    }
    if (table) {
        for (const ResponseColumnPtr& column : table->Columns) {
            if (!column || column->Hide != "N") continue;
            const double width = widthIn(*columnWidth_, column->Name);
            const std::int64_t tag = std::int64_t(column->Order) + columnTagBase;
            const Value& value = column->Name ? values.get(*column->Name) : Value::null();
            // The picture is 30 wide even in a wider column, while x moves on by the full width. A
            // value that is not a string gives an empty name, which clears a reused picture.
            if (column->Name && isImageColumn(*column->Name))
                placeImage(contentView, tag, CGRectMake(x, 0, markColumnWidth, rowHeight), cellImage(value.isString() ? value.asString() : std::string()));
            else
                placeText(contentView, tag, CGRectMake(x, 0, width, rowHeight), stringWithFormat("%@", {value}));
            shown.insert(tag);
            x += width;
        }
    }
    hideOthers(contentView, shown);
}

void ColumnsRowViewController::paintRow(UIView& contentView, std::uint64_t index) {
    const UIColor color = rowbackColor(index);
    // A reused view may come from a row of the other parity; one that has no colour yet differs as
    // well and is painted.
    if (contentView.backgroundColor() != std::optional<UIColor>(color)) contentView.setBackgroundColor(color);
}

double ColumnsRowViewController::placeDisclosure(UIView& contentView, std::uint64_t index) {
    auto* control = dynamic_cast<DisclosureView*>(contentView.viewWithTag(disclosureTag));
    if (!hasDisclosure()) {
        if (control) control->setHidden(true);
        return 0;
    }
    if (!control) {
        auto made = std::make_shared<DisclosureView>(CGRectMake(0, 0, markColumnWidth, rowHeight));
        made->setBackgroundColor(UIColor::clearColor());
        made->setImage(cellImage("metrodisclosuresmall"));
        // Attached only when the control is made: attaching on every reuse would pile up
        // recognizers, and one tap would be handled several times.
        addTapRecognizer(*made, [](RowViewContoller& self, UIGestureRecognizer& tap) { self.localtapOnDisclousure(tap); });
        contentView.addSubview(made);
        control = made.get();
    }
    show(*control);
    // Set on every pass, since a reused control still carries the index of the row it was last
    // drawn for.
    control->setIndex(index);
    return markColumnWidth;
}

void ColumnsRowViewController::placeImage(UIView& contentView, std::int64_t tag, CGRect frame, UIImagePtr image) {
    auto* view = partWithTag<UIImageView>(contentView, tag);
    if (!view) {
        auto made = std::make_shared<UIImageView>(frame);
        made->setTag(tag);
        made->setBackgroundColor(UIColor::clearColor());
        contentView.addSubview(made);
        view = made.get();
    }
    setFrameIfDifferent(*view, frame);
    // This compares pointers, which works because cellImage hands out one object per name until
    // clear. A null image empties the view but leaves it in place.
    if (view->image() != image) view->setImage(std::move(image));
    show(*view);
}

void ColumnsRowViewController::placeText(UIView& contentView, std::int64_t tag, CGRect frame, const std::string& value) {
    // Converted before the comparison because the label holds converted text; comparing the raw
    // value would set the text again wherever the two differ.
    const std::string text = shownText(value);
    // When this tag last belonged to an image column, partWithTag removes that image view and a
    // new label is made below.
    if (auto* label = partWithTag<RowLabel>(contentView, tag)) {
        setFrameIfDifferent(*label, frame);
        if (label->text() != text) label->setText(text);
        show(*label);
        return;
    }
    auto made = std::make_shared<RowLabel>(frame);
    made->setTag(tag);
    made->setText(text);
    contentView.addSubview(made);
}

UIImagePtr ColumnsRowViewController::cellImage(const std::string& name) {
    if (name.empty()) return nullptr;
    auto found = images_.find(name);
    // A null result is stored too, so a name without an image is not looked up again until clear.
    if (found == images_.end()) found = images_.emplace(name, themedimageNamed(name)).first;
    return found->second;
}

// image_ may stay as it is: with the widths gone, the next initColumns reads it again before
// measuring.
void ColumnsRowViewController::clear() {
    columnWidth_.reset();
    images_.clear();
}

// Parts with tags below 100 are left alone. The others are hidden, not removed, so a column that
// returns finds its part again: going from Orders 0 to 4 down to 0 to 2 hides 103 and 104.
void ColumnsRowViewController::hideOthers(UIView& view, const std::set<std::int64_t>& shown) {
    for (const UIViewPtr& part : view.subviews())
        if (part->tag() >= columnTagBase && !shown.contains(part->tag()) && !part->isHidden()) part->setHidden(true);
}
