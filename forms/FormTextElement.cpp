/*
 * Shows a text block in a subtitle cell and works out the row height by measuring the same text.
 * The cell and the height calculation run separately, so font, width and the 20000 point cap have
 * to agree between them, or the text would be cut short or leave a gap.
 */
#include "forms/FormTextElement.h"

#include <algorithm>

#include "forms/FormSection.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/ui/UITableView.h"

const PropertyTable& FormTextElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormTextElement>(FormRootElement::classProperties())
                                           .property("text", &FormTextElement::text, &FormTextElement::setText);
    return table;
}

void FormTextElement::fetchValueIntoObject(Value& data) {
    // Without a key nothing is written; with a key but no text, an empty Value is stored.
    if (key().empty()) return;
    ::setValueForKey(data, key(), text_ ? Value(*text_) : Value());
}

UITableViewCellPtr FormTextElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol&) {
    static const std::string identifier = "FormText";
    // A dequeued cell may still show another row's content, so the title and text are set on every
    // call, an absent text as an empty string.
    UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, identifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // The row holds at most 20000 points of text: the rest is cut at its end, never drawn over
    // the rows below.
    cell->setClipsToBounds(true);
    UILabel* detail = cell->detailTextLabel();
    detail->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    detail->setNumberOfLines(0);
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    cell->textLabel()->setText(title());
    if (FormAppearancePtr look = appearance(); look && look->valueFont()) detail->setFont(*look->valueFont());
    detail->setTextColor(color_);
    detail->setText(text_.value_or(std::string()));
    return cell;
}

double FormTextElement::getRowHeightForTableView(UITableView* tableView) {
    if (!text_ || text_->empty()) return FormRootElement::getRowHeightForTableView(tableView);
    FormSectionPtr section = parentSection();
    FormRootElementPtr root = section ? section->rootElement() : nullptr;
    // A missing table counts as width 0, which the clamp below raises to 1 so that measuring still
    // has a positive width.
    const double tableWidth = tableView ? tableView->bounds().size.width : 0;
    // Never wider than the cell's label draws it, or the row would come out lines short.
    const double width = std::max(1.0, std::min(tableWidth - (root && root->grouped() ? 40 : 20),
                                                 UITableViewCell::labelWidthInRow(tableWidth)));
    FormAppearancePtr look = appearance();
    const UIFont font = look && look->valueFont() ? *look->valueFont() : UIFont::systemFontOfSize(17);
    const double textHeight = std::min(20000.0, font.sizeOfString(*text_, width).height);
    // Adds 40 around the text and 30 for a title: text 100 high needs 140 alone and 170 with a
    // title. The element's own height is the lower bound.
    double rowHeight = textHeight + 40 + (title().empty() ? 0 : 30);
    return std::max(rowHeight, height());
}
