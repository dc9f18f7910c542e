// One report page: compiling a report-like template, and rendering a page of 100 items x 10
// columns through the engine, next to building the same HTML with plain string appends and
// the same escaping (the floor).

#include <string>

#include <benchmark/benchmark.h>

#include "platform/foundation/Value.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheTemplate.h"

namespace {

// The template, the data and the handwritten page all take their size from these two constants.
// They must agree, or the equality check in BM_RenderPage fails.
constexpr int columns = 10;
constexpr int items = 100;

// Turns a zero-based index into a one-based name: 0 gives "Column1" and 9 gives "Column10". The
// template's tags and the keys of each row both come from here, so they cannot drift apart.
std::string columnKey(int c) { return "Column" + std::to_string(c + 1); }

// The shape of the report page: document and page headers, a table of items, a footer.
const std::string& pageTemplate() {
    static const std::string text = [] {
        std::string t =
            "<html><head><style>body{font-family:sans-serif} td{border:1px solid #ccc}</style></head><body>\n"
            "{{#documentHeader}}<h1>{{title}}</h1><p>{{subtitle}}</p>{{/documentHeader}}\n"
            "{{#pageHeader}}<div class=\"header\">{{title}} - page {{pageNumber}}</div>{{/pageHeader}}\n"
            "{{#pageContent}}<table><tr>";
        // The header tags stand outside the items section and are looked up on the page itself,
        // once per page.
        for (int c = 0; c < columns; ++c) t += "<th>{{header" + std::to_string(c + 1) + "}}</th>";
        // The line breaks here are part of the expected output: floorPage writes the same ones,
        // and a change on one side needs the same change on the other.
        t += "</tr>\n{{#items}}<tr>";
        for (int c = 0; c < columns; ++c) t += "<td>{{" + columnKey(c) + "}}</td>";
        t += "</tr>\n{{/items}}</table>{{/pageContent}}\n"
             "{{#pageFooter}}<div class=\"footer\">{{footer}}</div>{{/pageFooter}}\n</body></html>\n";
        return t;
    }();
    return text;
}

const Value& pageData() {
    static const Value data = [] {
        Array rows;
        for (int i = 0; i < items; ++i) {
            Dictionary row;
            // Columns 0, 3, 6 and 9 hold numbers and the other six hold text with characters that
            // need escaping. Row 2 has the number 23 in column 3 and "cell 2 & <4>" in column 4.
            for (int c = 0; c < columns; ++c)
                row.set(columnKey(c), c % 3 == 0 ? Value(i * 10 + c) : Value("cell " + std::to_string(i) + " & <" + std::to_string(c) + ">"));
            rows.push_back(Value(std::move(row)));
        }
        // The sections set to true are rendered once and still find title and footer on the page,
        // while the items array repeats its section for each row.
        Dictionary page{{"title", Value("Servers")}, {"subtitle", Value("All servers")}, {"pageNumber", Value(1)},
                        {"footer", Value("Stelvane")}, {"documentHeader", Value(true)}, {"pageHeader", Value(true)},
                        {"pageContent", Value(true)}, {"pageFooter", Value(true)}, {"items", Value(std::move(rows))}};
        for (int c = 0; c < columns; ++c) page.set("header" + std::to_string(c + 1), Value("Header " + std::to_string(c + 1)));
        return Value(std::move(page));
    }();
    return data;
}

// Only strings go through the escaping. The other values on this page are integers, whose digits
// contain nothing to escape.
void appendValue(std::string& out, const Value& value) {
    if (value.isString()) Mustache::appendEscapedHTML(out, value.asString());
    else out += value.description();
}

// The same page written by hand.
std::string floorPage(const Value& page) {
    std::string out;
    // Section tags leave no text of their own, so the literals here join what stands on both sides
    // of them, such as the line break after the body tag and the heading that follows.
    out += "<html><head><style>body{font-family:sans-serif} td{border:1px solid #ccc}</style></head><body>\n<h1>";
    appendValue(out, page["title"]);
    out += "</h1><p>";
    appendValue(out, page["subtitle"]);
    out += "</p>\n<div class=\"header\">";
    appendValue(out, page["title"]);
    out += " - page ";
    appendValue(out, page["pageNumber"]);
    out += "</div>\n<table><tr>";
    for (int c = 0; c < columns; ++c) {
        out += "<th>";
        appendValue(out, page["header" + std::to_string(c + 1)]);
        out += "</th>";
    }
    out += "</tr>\n";
    // The keys are built once and kept, so the loop over 1,000 cells does not pay for joining
    // strings to make them.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int c = 0; c < columns; ++c) k.push_back(columnKey(c));
        return k;
    }();
    for (const Value& row : page["items"].asArray()) {
        out += "<tr>";
        for (const std::string& key : keys) {
            out += "<td>";
            appendValue(out, row.asDictionary().get(key));
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n<div class=\"footer\">";
    appendValue(out, page["footer"]);
    out += "</div>\n</body></html>\n";
    return out;
}

void BM_CompileReportTemplate(benchmark::State& state) {
    // Each iteration parses the text anew, while the text itself is built only on the first call.
    for (auto _ : state) benchmark::DoNotOptimize(MustacheTemplate::templateFromString(pageTemplate(), nullptr));
}
BENCHMARK(BM_CompileReportTemplate);

void BM_RenderPage(benchmark::State& state) {
    // Compiled before the loop, so that only rendering is timed.
    auto page = MustacheTemplate::templateFromString(pageTemplate(), nullptr);
    const Value& data = pageData();
    // The two timings can be compared only if both sides produce the same bytes. A difference ends
    // the benchmark with an error before anything is measured.
    if (*page->renderObject(data, nullptr) != floorPage(data)) {
        state.SkipWithError("the engine and the floor disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(page->renderObject(data, nullptr));
    // One iteration renders 100 x 10 cells, so the rate is in cells per second, as it is for the
    // floor.
    state.SetItemsProcessed(state.iterations() * items * columns);
}
BENCHMARK(BM_RenderPage);

void BM_RenderPageFloor(benchmark::State& state) {
    const Value& data = pageData();
    for (auto _ : state) benchmark::DoNotOptimize(floorPage(data));
    state.SetItemsProcessed(state.iterations() * items * columns);
}
BENCHMARK(BM_RenderPageFloor);

}  // namespace

BENCHMARK_MAIN();
