#include "forms/ResponseRowDetailViewController.h"

#include <cmath>

#include "forms/FormLabelElement.h"
#include "forms/FormSection.h"
#include "forms/FormTextElement.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"
#include "platform/foundation/StringFormat.h"

namespace {

constexpr const char* imageColumnPrefix = "QDGUDP";
// What the form's row keeps beside the header and the value.
constexpr double rowMargin = 60;

bool isShown(const ResponseColumn& column) {
    if (column.Name && column.Name->starts_with(imageColumnPrefix)) return false;
    return column.Hide == "N";
}

// "%@" of the value without its leading and trailing spaces and tabs; "" for none.
std::string trimmedText(const Value& value) {
    if (value.isNone()) return "";
    const std::string text = stringWithFormat("%@", {value});
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value as the label row draws it, every line of it, unwrapped: as wide as its widest
// line, and marked when it has more than one line.
struct ShownValue {
    double width = 0;
    bool manyLines = false;
};

// `oneLine` is the font's line height, rounded up as measured sizes are: a text no taller is
// one line without measuring its first line on its own.
ShownValue measure(const UIFont& font, double oneLine, const std::string& text) {
    const CGSize whole = font.sizeOfString(text, 0);
    return {whole.width, whole.height > oneLine && whole.height > font.sizeOfString(text, 0, 1).height};
}

}  // namespace

FormRootElementPtr ResponseRowDetailViewController::createResponseRowDetailWithTitle(
    const std::optional<std::string>& title, const std::vector<ResponseColumnPtr>& Columns, const ResponseRowPtr& ResponseRow,
    const std::shared_ptr<BaseViewController>& parentController) {
    auto root = std::make_shared<FormRootElement>();
    root->setGrouped(true);
    root->setControllerName("ResponseRowDetailViewController");
    root->setTitle(title ? *title : LocalizedStrings::Detail());
    auto section = std::make_shared<FormSection>();
    root->addSection(section);

    const Dictionary values = ResponseRow ? ResponseRow->ToDictionary(Columns) : Dictionary();
    ThemePtr style = parentController ? parentController->currentStyle() : nullptr;
    const UIFont font = style ? style->DetailRowLabelFont() : UIFont::systemFontOfSize(17);
    const double room = (parentController ? parentController->view()->bounds().size.width : 0) - rowMargin;
    const double oneLine = std::ceil(font.lineHeight());
    for (const ResponseColumnPtr& column : Columns) {
        if (!column || !isShown(*column)) continue;
        const std::string header = column->Header.value_or("");
        const Value* value = column->Name ? values.find(*column->Name) : nullptr;
        const std::string text = trimmedText(value ? *value : Value());
        // A value of many lines takes rows of its own however narrow its lines are.
        const ShownValue shown = measure(font, oneLine, text);
        if (font.sizeOfString(header).width + shown.width > room || shown.manyLines) {
            section->addElement(std::make_shared<FormLabelElement>(header, Value("")));
            section->addElement(std::make_shared<FormTextElement>(text));
        } else {
            section->addElement(std::make_shared<FormLabelElement>(header, Value(text)));
        }
    }
    return root;
}
