// A cloud file-list update over 10,000 documents: one file renamed in the Documents folder,
// then the query's scan of the folder, the store's item and name lists and the delegate call
// on the main queue; next to std::filesystem::directory_iterator collecting the same names
// and hidden flags (the floor).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/services/NSMetadataQuery.h"
#include "platform/services/UbiquityContainer.h"
#include "screens/cloud/CloudDocumentStore.h"

namespace {

constexpr int kDocuments = 10000;

class CountingDelegate : public CloudDocumentStoreDelegate {
public:
    void cloudFilesDidChange(const std::vector<NSMetadataItemPtr>& files, const std::vector<std::string>& names) override {
        ++updates;
        listed = names.size();
    }
    int updates = 0;
    std::size_t listed = 0;
};

// One home with 10,000 documents (every 20th hidden) and a store over them, for the whole run.
class CloudFolder {
public:
    CloudFolder() {
        char pattern[] = "/tmp/stelvane-bench-XXXXXX";
        home_ = ::mkdtemp(pattern);
        setHomeDirectory(home_);
        std::filesystem::create_directories(UbiquityContainer::documentsPath());
        for (int i = 0; i < kDocuments; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%sdocument %05d.txt", i % 20 == 0 ? "." : "", i);
            std::ofstream(UbiquityContainer::documentsPath() + "/" + name) << "contents of " << name;
        }
        // The store's own log lines would cost more than the work measured.
        std::freopen("/dev/null", "w", stderr);
        store = CloudDocumentStore::init();
        store->setDelegate(delegate);
        waitForUpdate(0);
    }
    ~CloudFolder() {
        store->query()->stopQuery();
        std::error_code error;
        std::filesystem::remove_all(home_, error);
    }

    // Renames one document back and forth, so every update has a change to find.
    void change() {
        const std::string a = UbiquityContainer::documentsPath() + "/document 00001.txt";
        const std::string b = UbiquityContainer::documentsPath() + "/document 00001 renamed.txt";
        std::filesystem::rename(renamed_ ? b : a, renamed_ ? a : b);
        renamed_ = !renamed_;
    }
    void waitForUpdate(int seen) {
        while (delegate->updates == seen) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
    }

    std::string documents() const { return UbiquityContainer::documentsPath(); }
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    CloudDocumentStorePtr store;

private:
    std::string home_;
    bool renamed_ = false;
};

CloudFolder& folder() {
    static CloudFolder filled;
    return filled;
}

void BM_CloudListUpdate(benchmark::State& state) {
    CloudFolder& cloud = folder();
    for (auto _ : state) {
        const int seen = cloud.delegate->updates;
        cloud.change();
        NSMetadataQuery::containerDidChange();
        cloud.waitForUpdate(seen);
        benchmark::DoNotOptimize(cloud.delegate->listed);
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_CloudListUpdate)->Unit(benchmark::kMillisecond);

void BM_DirectoryIteratorFloor(benchmark::State& state) {
    CloudFolder& cloud = folder();
    for (auto _ : state) {
        std::vector<std::pair<std::string, bool>> names;
        for (const auto& entry : std::filesystem::directory_iterator(cloud.documents())) {
            std::string name = entry.path().filename().string();
            const bool hidden = name[0] == '.';
            names.emplace_back(std::move(name), hidden);
        }
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_DirectoryIteratorFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
