// A form's model on its two hot paths, each next to its floor:
// - binding a 1,000-row form to a 1,000-key dictionary and fetching it back, next to the same
//   2,000 reads and writes through the property table;
// - the visible-index questions of a table reload over 5,000 rows (every 10th hidden), next
//   to a walk over the same rows kept in vectors.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "forms/FormEntryElement.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"

namespace {

constexpr int kRows = 1000;

struct BoundForm {
    FormRootElementPtr root = std::make_shared<FormRootElement>();
    std::vector<FormEntryElementPtr> rows;
    std::vector<std::string> keys;
    Value data = Value::dictionary();

    BoundForm() {
        auto section = std::make_shared<FormSection>();
        for (int i = 0; i < kRows; ++i) {
            keys.push_back("field" + std::to_string(i));
            data.mutableDictionary().set(keys.back(), Value("value " + std::to_string(i)));
            auto row = std::make_shared<FormEntryElement>();
            row->setBind("textValue:" + keys.back());
            section->addElement(row);
            rows.push_back(row);
        }
        root->addSection(section);
    }
};

void BM_BindAndFetchForm(benchmark::State& state) {
    BoundForm form;
    for (auto _ : state) {
        form.root->bindToObject(form.data);
        Value out = Value::dictionary();
        form.root->fetchValueUsingBindingsIntoObject(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BindAndFetchForm);

void BM_BindAndFetchFloor(benchmark::State& state) {
    BoundForm form;
    const Dictionary& data = form.data.asDictionary();
    const std::string textValue = "textValue";
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) form.rows[i]->setValueForKey(textValue, data.get(form.keys[i]));
        Value out = Value::dictionary();
        Dictionary& written = out.mutableDictionary();
        for (int i = 0; i < kRows; ++i) written.set(form.keys[i], form.rows[i]->valueForKey(textValue));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BindAndFetchFloor);

constexpr int kSections = 10;
constexpr int kRowsPerSection = 500;

struct TallForm {
    FormRootElementPtr root = std::make_shared<FormRootElement>();
    std::vector<std::vector<FormElementPtr>> rows;

    TallForm() {
        for (int s = 0; s < kSections; ++s) {
            auto section = std::make_shared<FormSection>();
            rows.emplace_back();
            for (int r = 0; r < kRowsPerSection; ++r) {
                auto row = std::make_shared<FormElement>();
                row->setHidden((s * kRowsPerSection + r) % 10 == 9);
                section->addElement(row);
                rows.back().push_back(row);
            }
            root->addSection(section);
        }
    }
};

// What a reload asks: sections and rows counted, then every visible row's element (its
// height); a row shown or hidden since the last reload makes the indexes be worked out anew.
void BM_VisibleIndexReload(benchmark::State& state) {
    TallForm form;
    FormElement& toggled = *form.rows[0][0];
    for (auto _ : state) {
        toggled.setHidden(!toggled.isHidden());
        double total = 0;
        const std::size_t sections = form.root->visibleNumberOfSections();
        for (std::size_t s = 0; s < sections; ++s) {
            const FormSectionPtr& section = form.root->getVisibleSectionForIndex(s);
            const std::size_t rows = section->visibleNumberOfElements();
            for (std::size_t r = 0; r < rows; ++r) total += section->getVisibleElementForIndex(r)->getRowHeightForTableView(nullptr);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kRowsPerSection);
}
BENCHMARK(BM_VisibleIndexReload);

void BM_VisibleIndexFloor(benchmark::State& state) {
    TallForm form;
    FormElement& toggled = *form.rows[0][0];
    for (auto _ : state) {
        toggled.setHidden(!toggled.isHidden());
        double total = 0;
        for (const auto& section : form.rows)
            for (const FormElementPtr& row : section)
                if (!row->isHidden()) total += row->getRowHeightForTableView(nullptr);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kRowsPerSection);
}
BENCHMARK(BM_VisibleIndexFloor);

}  // namespace

BENCHMARK_MAIN();
