#pragma once

// A read-only block of wrapped text (long values of the row-detail form, the message of an
// empty generated list).

#include <optional>
#include <string>

#include "forms/FormRootElement.h"
#include "platform/ui/UIColor.h"

class FormTextElement : public FormRootElement {
public:
    FormTextElement() = default;
    // initWithText:
    explicit FormTextElement(std::string text) : text_(std::move(text)) {}

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const UIColor& color() const { return color_; }
    void setColor(UIColor color) { color_ = color; }

    // The text under the key, when the element has one.
    void fetchValueIntoObject(Value& data) override;
    // A subtitle cell: the title, and the text wrapped below it in the look's value font.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // Tall enough for the wrapped text (and the title), never below the element's own height.
    double getRowHeightForTableView(UITableView* tableView) override;

private:
    std::optional<std::string> text_;
    UIColor color_ = UIColor::blackColor();
};
