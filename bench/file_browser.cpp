// The local file dialog over a folder of 10,000 entries (every tenth a folder).
//
// Listing: the dialog lists the folder again (one FileInfo per entry, with its folder flag)
// and lays out the first page of tiles; its peer, measured in the same iterations, is the
// floor std::filesystem::directory_iterator collecting the names and folder flags: at most 3
// times the floor (times_peer).
// Search: the dialog's name search over the 10,000 rows; its floor folds the needle once and
// tests the same names with containsFolded: at most 1.5 times the floor.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/GridScreenWindow.h"
#include "bench/PeerTiming.h"
#include "foundation/FileManager.h"
#include "platform/store/StringSearch.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "screens/BridgeScreenFactory.h"
#include "screens/FileBrowserViewController.h"
#include "screens/ScreenConstants.h"

namespace {

constexpr int kEntries = 10000;

// The entries in the documents folder of the benchmarks' fresh home, once for the program.
void prepareDocuments() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    GridScreenWindow::prepareApplication();
    const std::string documents = FileManager::documentsDirectory();
    std::filesystem::create_directories(documents);
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = documents + "/" + (i % 10 == 0 ? "folder " : "report ") + std::to_string(i);
        if (i % 10 == 0) std::filesystem::create_directory(name);
        else std::ofstream(name + ".txt");
    }
}

// The dialog in open mode at the root of a window's navigation controller.
class Dialog {
public:
    Dialog() {
        prepareDocuments();
        dialog_ = std::make_shared<FileBrowserViewController>();
        dialog_->setScreen(BridgeScreenFactory::GetScreen(SCREEN_FILE_BROWSER, nullptr));
        window_ = std::make_shared<UIWindow>();
        window_->setRootViewController(std::make_shared<UINavigationController>(dialog_));
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        dialog_->refreshView();
        dialog_->gridCollectionView()->layoutIfNeeded();
    }
    std::uint64_t rows() const { return dialog_->dataController()->count(); }
    // Lists the folder again and lays out the first page.
    void list() {
        dialog_->refreshView();
        dialog_->gridCollectionView()->layoutIfNeeded();
    }
    void search(const std::string& text) { dialog_->dataController()->searchData(text); }
    std::uint64_t shown() const { return dialog_->dataController()->count(); }

private:
    FileBrowserViewControllerPtr dialog_;
    UIWindowPtr window_;
};

std::vector<std::pair<std::string, bool>> iterateFolder(const std::string& folder) {
    std::vector<std::pair<std::string, bool>> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries.emplace_back(entry.path().filename().string(), entry.is_directory());
    return entries;
}

void BM_ListFolder(benchmark::State& state) {
    Dialog dialog;
    if (dialog.rows() != std::uint64_t(kEntries)) state.SkipWithError("the dialog did not list the folder");
    const std::string documents = FileManager::documentsDirectory();
    timeAgainstPeer(state, [&] { dialog.list(); },
                    [&] {
                        auto entries = iterateFolder(documents);
                        benchmark::DoNotOptimize(entries.data());
                    });
    state.SetLabel("10000 entries, first page of tiles; peer: directory_iterator, names and folder flags");
}
BENCHMARK(BM_ListFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchNames(benchmark::State& state) {
    Dialog dialog;
    std::vector<std::string> names;
    for (const auto& entry : iterateFolder(FileManager::documentsDirectory())) names.push_back(entry.first);
    constexpr TextComparison comparison{.caseInsensitive = true, .diacriticInsensitive = true};
    const std::string text = "RÉPORT 99";
    std::uint64_t kept = 0;
    std::size_t matches = 0;
    timeAgainstPeer(state,
                    [&] {
                        dialog.search(text);
                        kept = dialog.shown();
                    },
                    [&] {
                        // The needle folded once, as any search over many names would.
                        const std::u16string needle = foldForComparison(text, comparison);
                        matches = 0;
                        for (const std::string& name : names) matches += containsFolded(name, needle, comparison);
                        benchmark::DoNotOptimize(matches);
                    });
    if (kept != matches || kept == 0) state.SkipWithError("the search kept other rows than the floor found");
    state.SetLabel("10000 names; peer: the needle folded once, containsFolded over the same names; goal: at most 1.5x "
                   "(times_peer)");
}
BENCHMARK(BM_SearchNames)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
