// Grid headers and cells from outside (the bridge) written into the report's page template:
// whatever they hold, the filled template compiles, and every header and cell reaches the
// rendered page once, in its cell, as text (escaped), never as markup or as a template tag.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reports/exportprotocol/ReportProtocol.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/pdf/PdfExport.h"
#include "reports/pdf/PdfReportGenerator.h"
#include "reports/pdf/ReportCellMarkup.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class FuzzGrid final : public ReportProtocol {
public:
    std::vector<std::string> headers, cells;
    std::uint64_t reportRowsCount() override { return 1; }
    Dictionary reportColumns() override {
        Dictionary columns;
        for (std::size_t i = 0; i < headers.size(); ++i) columns.set("Column" + std::to_string(i + 1), Value(headers[i]));
        return columns;
    }
    std::vector<float> reportColumnWidths() override { return std::vector<float>(headers.size(), 100); }
    Dictionary reportRow(std::uint64_t) override { return reportRowFormatted(0); }
    Dictionary reportRowFormatted(std::uint64_t) override {
        Dictionary row;
        for (std::size_t i = 0; i < cells.size(); ++i) row.set("Column" + std::to_string(i + 1), Value(cells[i]));
        return row;
    }
    std::string reportTitle() override { return "Fuzz"; }
};

// The text a page shows for the character references the report writes.
std::string decoded(const std::string& html) {
    static const std::pair<const char*, char> references[] = {{"&lt;", '<'},  {"&gt;", '>'},  {"&amp;", '&'},   {"&quot;", '"'},
                                                              {"&apos;", '\''}, {"&#123;", '{'}, {"&#125;", '}'}};
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        bool replaced = false;
        for (const auto& [reference, character] : references)
            if (html.compare(i, std::strlen(reference), reference) == 0) {
                out += character;
                i += std::strlen(reference);
                replaced = true;
                break;
            }
        if (!replaced) out += html[i++];
    }
    return out;
}

// The markup of a cell without its break opportunities, which add no character.
std::string withoutBreaks(std::string markup) {
    static const std::string kBreak = "<wbr>";
    for (std::size_t at = markup.find(kBreak); at != std::string::npos; at = markup.find(kBreak, at)) markup.erase(at, kBreak.size());
    return markup;
}

// The texts of the cells opened by `open` and closed by `close`, in order, as shown.
std::vector<std::string> cellTexts(const std::string& page, const std::string& open, const std::string& close) {
    std::vector<std::string> texts;
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
        at += open.size();
        const std::size_t end = page.find(close, at);
        if (end == std::string::npos) break;
        texts.push_back(decoded(withoutBreaks(page.substr(at, end - at))));
        at = end + close.size();
    }
    return texts;
}

// What a page shows of each text: its line ends, tabs and control characters as a cell shows them.
std::vector<std::string> shown(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const auto& text : texts) out.push_back(ReportCellMarkup::shownText(text));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Texts are separated by NUL; the first half are headers, the rest cells.
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0) texts.emplace_back();
        else texts.back() += char(bytes[i]);
    }
    if (texts.size() > 64) texts.resize(64);
    auto grid = std::make_shared<FuzzGrid>();
    const std::size_t columns = (texts.size() + 1) / 2;
    grid->headers.assign(texts.begin(), texts.begin() + columns);
    grid->cells.assign(texts.begin() + columns, texts.end());
    grid->cells.resize(columns);

    PdfExport pdf(grid, grid->reportColumns(), grid->reportColumnWidths(), 1, "Fuzz");
    const std::string page = pdf.htmlTemplate("<table><tr>{{{Header}}}</tr>{{#items}}<tr>{{{Content}}}</tr>{{/items}}</table>");
    NSError error;
    auto compiled = MustacheTemplate::templateFromString(page, &error);
    if (!compiled) std::abort();
    // The rows as the report asks for them: each cell's markup made by the export.
    PdfReportGenerator generator;
    const Value items = pdf.reportsGenerator(generator, "", "items", 0, 0, 1);
    const auto rendered = compiled->renderObject(Value::dictionary({{"items", items}}), &error);
    if (!rendered) std::abort();
    // Each header and each cell once, in its place, shown as it was given. (A text holding the
    // cell markup itself cannot end a cell early: "<" is always written as a reference.)
    char width[64];
    std::snprintf(width, sizeof width, "%f", pdf.pageColumnWidths().front());
    const std::string style = std::string(" style=\"width:") + width + "px;\">";
    if (cellTexts(*rendered, "<th" + style + "\r\n", " \r\n</th>") != shown(grid->headers)) std::abort();
    if (cellTexts(*rendered, "<td>", "</td>") != shown(grid->cells)) std::abort();
    return 0;
}
