// Searching saved servers by name: a fetch of 10,000 Server records with a contains[cd]
// condition (ICU folding for names beyond ASCII), next to a raw SQLite scan of the same
// table that reads every column and does no matching (the floor).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/QuorAppDelegate.h"
#include "foundation/Server.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/store/NSManagedObjectContext.h"

namespace {

// All three benchmarks divide by this count, so their rates are per stored record and can be
// compared directly, whatever number of records a condition lets through.
constexpr int kServers = 10000;

// One home with the store filled once for every benchmark of the run.
class FilledStore {
public:
    // The home directory has to point at the new folder before the first Server is added, because
    // path_ expects the store file beneath that folder.
    FilledStore() {
        // mkdtemp replaces the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/stelvane-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        setHomeDirectory(folder_);
        const char* names[] = {"MySQL production", "Sql Server reporting", "SQL Sérver Ünïcode", "Oracle finance",
                               "PostgreSQL analytics", "DB2 mainframe", "Windows file server", "Straße Büro"};
        for (int i = 0; i < kServers; ++i) {
            auto server = Server::Add();
            // Eight names take turns, 1,250 records each. Four of them contain "sql" in some
            // mixture of case, so the filtered fetch should match 5,000. Record 9 becomes "Sql
            // Server reporting 9" with type 1.
            server->setName(std::string(names[i % 8]) + " " + std::to_string(i));
            server->setType(i % 9 + 1);
            server->setServer("host" + std::to_string(i) + ".example.com");
            server->setPort(1433);
            server->setUser("admin");
        }
        // The raw scan opens the file through a connection of its own and sees only what has been
        // saved.
        QuorAppDelegate::ApplicationDelegate()->saveContext();
        path_ = folder_ + "/Library/Private Documents/Stelvane.sqlite";
    }
    // The delegate is let go before its files are deleted. Passing ec makes remove_all report a
    // failure there instead of throwing a filesystem error out of the destructor.
    ~FilledStore() {
        QuorAppDelegate::setApplicationDelegate(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

// The static is built on the first call and destroyed at exit. Each benchmark calls this before
// its loop, which keeps the filling out of the timings.
FilledStore& store() {
    static FilledStore filled;
    return filled;
}

void BM_FetchServersContainsCD(benchmark::State& state) {
    store();
    auto context = QuorAppDelegate::ApplicationDelegate()->managedObjectContext();
    NSFetchRequest request("Server");
    request.setPredicate(NSPredicate::predicateWithFormat("name contains[cd] %@", {Value("sql")}));
    std::size_t matched = 0;
    for (auto _ : state) {
        auto results = context->executeFetchRequest(request, nullptr);
        // A fetch that gives no result counts as zero matches. The counter shows the last
        // iteration's number.
        matched = results ? results->size() : 0;
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * kServers);
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_FetchServersContainsCD)->Unit(benchmark::kMillisecond);

void BM_FetchAllServers(benchmark::State& state) {
    store();
    auto context = QuorAppDelegate::ApplicationDelegate()->managedObjectContext();
    const NSFetchRequest request("Server");
    for (auto _ : state) {
        auto results = context->executeFetchRequest(request, nullptr);
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * kServers);
}
BENCHMARK(BM_FetchAllServers)->Unit(benchmark::kMillisecond);

void BM_RawSQLiteScan(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(store().path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Server", -1, &statement, nullptr);
    // The statement is prepared once and stepped through the whole table in each iteration.
    for (auto _ : state) {
        std::size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                // Text adds its length in bytes, anything else the low bit of its integer value.
                // The sum depends on every column, so none of the reads can be dropped as unused.
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT) bytes += std::size_t(sqlite3_column_bytes(statement, c));
                else bytes += std::size_t(sqlite3_column_int64(statement, c) & 1);
            }
        }
        // Rewinds the statement to the first row for the next iteration without preparing it
        // again.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(bytes);
    }
    // sqlite3_close refuses to close a connection that still has an open statement, so the
    // statement goes first.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kServers);
}
BENCHMARK(BM_RawSQLiteScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
