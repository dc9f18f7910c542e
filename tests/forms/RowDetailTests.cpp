// The read-only detail of one bridge row: which columns show, trimmed values, a missing cell,
// and long values under their header on a narrow screen.

#include <gtest/gtest.h>

#include "forms/FormLabelElement.h"
#include "forms/FormTextElement.h"
#include "forms/ResponseRowDetailViewController.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

struct ColumnSpec {
    const char* name;
    const char* header;
    const char* hide;
};

std::vector<ResponseColumnPtr> columnsOf(std::initializer_list<ColumnSpec> specs) {
    std::vector<ResponseColumnPtr> columns;
    std::uint64_t order = 0;
    for (const ColumnSpec& spec : specs) columns.push_back(responseColumn(spec.name, spec.header, 0, ++order, spec.hide));
    return columns;
}

// The row's cells by column order.
ResponseRowPtr rowOf(std::initializer_list<std::pair<std::uint64_t, Value>> cells) {
    auto row = std::make_shared<ResponseRow>();
    for (const auto& [order, value] : cells) row->Columns.push_back(ResponseRowColumn{.Column = order, .Value = value});
    return row;
}

// What the form shows, one line per element: "label: header = value" or "text: value".
std::vector<std::string> linesOf(const FormRootElement& root) {
    std::vector<std::string> lines;
    for (const FormSectionPtr& section : root.sections())
        for (const FormElementPtr& element : section->elements()) {
            if (auto text = std::dynamic_pointer_cast<FormTextElement>(element)) lines.push_back("text: " + text->text().value_or(""));
            else if (auto label = std::dynamic_pointer_cast<FormLabelElement>(element))
                lines.push_back("label: " + label->title() + " = " + label->value().stringValue());
        }
    return lines;
}

using RowDetail = DetailFormTest;

TEST_F(RowDetail, ShownColumnsInOrderWithTrimmedValues) {
    showCaller("ipad");
    const auto columns = columnsOf({{"QDGUDP_ICON", "Icon", "N"},
                                    {"Name", "Name", "N"},
                                    {"Secret", "Secret", "Y"},
                                    {"Engine", "Engine", ""},
                                    {"Rows", "Rows", "N"},
                                    {"Comment", "Comment", "N"},
                                    {"Owner", "Owner", "N"}});
    const auto row = rowOf({{1, Value("icon.png")},
                            {2, Value(" \torders\t ")},
                            {3, Value("hidden")},
                            {4, Value("InnoDB")},
                            {5, Value(std::int64_t(1200))},
                            {6, Value("  ")}});
    FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("orders", columns, row, caller);
    EXPECT_EQ(root->title(), "orders");
    EXPECT_EQ(root->controllerName(), "ResponseRowDetailViewController");
    EXPECT_EQ(linesOf(*root), (std::vector<std::string>{"label: Name = orders", "label: Rows = 1200", "label: Comment = ",
                                                        "label: Owner = "}))
        << "the Owner cell is absent from the row";

    FormRootElementPtr untitled =
        ResponseRowDetailViewController::createResponseRowDetailWithTitle(std::nullopt, columns, row, caller);
    EXPECT_EQ(untitled->title(), "Detail");
    EXPECT_EQ(root->sections().size(), 1u);
}

TEST_F(RowDetail, ALongValueGoesUnderItsHeaderWhereTheScreenIsNarrow) {
    const std::string longText = "SELECT customer_id, order_total FROM orders WHERE status = 'open'";
    const auto columns = columnsOf({{"Definition", "Definition", "N"}, {"Name", "Name", "N"}});
    const auto row = rowOf({{1, Value(longText)}, {2, Value("open_orders")}});
    struct Case {
        const char* device;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{"iphone", {"label: Definition = ", "text: " + longText, "label: Name = open_orders"}},
                          Case{"ipad", {"label: Definition = " + longText, "label: Name = open_orders"}}}) {
        SCOPED_TRACE(c.device);
        showCaller(c.device);
        FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("open_orders", columns, row, caller);
        EXPECT_EQ(linesOf(*root), c.lines);
        if (std::string(c.device) == "iphone") {
            auto detail = FormDialogController::controllerForRoot(root);
            caller->navigationController()->pushViewController(detail, false);
            driver->settle();
            driver->snap("forms3-row-detail-iphone.png");
            EXPECT_NE(driver->viewWithText("open_orders"), nullptr);
        }
    }
}

}  // namespace
