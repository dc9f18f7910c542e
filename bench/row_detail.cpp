// The row-detail form of one bridge row of 300 columns (every header and value measured to
// decide whether the value goes under its header), next to its floor: measuring the same 600
// texts with pango directly, one layout each, on a font map set up as the platform sets its own.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "forms/ResponseRowDetailViewController.h"
#include "platform/ui/UIFont.h"

namespace {

// Both benchmarks work on the data of a WideRow, built before their timed loops. The form
// benchmark hands its columns and row to createResponseRowDetailWithTitle, while the floor walks
// the flat list of the same headers and values and measures each with pango. Both report two items
// per column, 600 an iteration, so their items per second can be compared directly.
constexpr int kColumns = 300;

// Holds the same content twice: as columns with a matching row for the form, and as plain texts
// for the floor, header then value for each column. Whatever changes a header or a value has to
// reach both.
struct WideRow {
    std::vector<ResponseColumnPtr> columns;
    ResponseRowPtr row = std::make_shared<ResponseRow>();
    std::vector<std::string> texts;

    WideRow() {
        for (int i = 0; i < kColumns; ++i) {
            auto column = std::make_shared<ResponseColumn>();
            column->Name = "COLUMN_" + std::to_string(i);
            column->Header = "Column header " + std::to_string(i);
            column->Hide = "N";
            // Numbering starts at 1, and the cell added to the row below carries the same number
            // as its column: index 0 gives 1, index 299 gives 300.
            column->Order = std::uint64_t(i + 1);
            columns.push_back(column);
            // Every third value is long enough to go under its header on a phone.
            std::string value = "value " + std::to_string(i);
            // Indexes 0, 3, up to 297 get the long text, 100 of the 300 values.
            if (i % 3 == 0) value += " of a description that runs on well past the width of a narrow screen";
            row->Columns.push_back(ResponseRowColumn{.Column = std::uint64_t(i + 1), .Value = Value(value)});
            texts.push_back(*column->Header);
            texts.push_back(value);
        }
    }
};

// The form is a local of the loop body, so letting go of it is timed along with building it.
void BM_RowDetailForm(benchmark::State& state) {
    WideRow wide;
    for (auto _ : state) {
        FormRootElementPtr root =
            ResponseRowDetailViewController::createResponseRowDetailWithTitle("orders", wide.columns, wide.row, nullptr);
        benchmark::DoNotOptimize(root);
    }
    state.SetItemsProcessed(state.iterations() * kColumns * 2);
}
BENCHMARK(BM_RowDetailForm);

void BM_RowDetailFloor(benchmark::State& state) {
    WideRow wide;
    // A new configuration starts without fonts, so only the files added below can be matched,
    // whatever else the machine has installed.
    FcConfig* config = FcConfigCreate();
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + file;
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    // The font map holds its own reference to the configuration, so this one can be dropped at
    // once.
    FcConfigDestroy(config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    PangoContext* context = pango_font_map_create_context(map);
    const FontDescription font = UIFont::systemFontOfSize(17).description();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    // An absolute size is in device units times PANGO_SCALE (1024), so a size of 17 is passed as
    // 17408 and the resolution does not scale it.
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    for (auto _ : state) {
        double total = 0;
        for (const std::string& text : wide.texts) {
            // No width is set, so the text is not wrapped. Asking for the extents is what makes
            // pango shape it.
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_text(layout, text.data(), int(text.size()));
            pango_layout_set_font_description(layout, description);
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            total += logical.width;
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kColumns * 2);
    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_RowDetailFloor);

}  // namespace

BENCHMARK_MAIN();
