// One message written by a logger, next to the floor: the same line handed to the system in
// one call of our own.
//
// - file: FileLogger with its default formatter (date, two spaces, text) into a log file,
//   against formatting the date with the same formatter and one write() of the line;
// - console: TTYLogger's line (time, process, thread, text) to /dev/null, against one
//   writev() of ready pieces.

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/foundation/NSDateFormatter.h"
#include "webserver/logging/FileLogger.h"
#include "webserver/logging/Log.h"
#include "webserver/logging/LogFileManagerDefault.h"
#include "webserver/logging/TTYLogger.h"

namespace {

const std::string text = "HTTPConnection[0x5581c2a4f2d0]: Received HTTP request GET /index.html from 127.0.0.1";

LogMessagePtr makeMessage() {
    return std::make_shared<const LogMessage>(text, LogLevelVerbose, LogFlagInfo, 80, __FILE__, __func__, __LINE__,
                                              Value(), 0);
}

struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = "/tmp/stelvane-bench-logs-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

void BM_FileLogger(benchmark::State& state) {
    ScratchFolder folder;
    auto logger = std::make_shared<FileLogger>(std::make_shared<LogFileManagerDefault>(folder.path));
    logger->setMaximumFileSize(0);  // no rolling: the write alone
    Log::loggingQueue()->sync([] {});
    const LogMessagePtr message = makeMessage();
    logger->loggerQueue()->sync([&] {
        for (auto _ : state) logger->logMessage(message);
    });
    state.SetItemsProcessed(state.iterations());
}

void BM_FileFloor(benchmark::State& state) {
    ScratchFolder folder;
    const int fd = open((folder.path + "/floor.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy/MM/dd HH:mm:ss:SSS");
    const LogMessagePtr message = makeMessage();
    for (auto _ : state) {
        const std::string line = formatter.stringFromDate(message->timestamp) + "  " + message->logMsg + "\n";
        benchmark::DoNotOptimize(write(fd, line.data(), line.size()));
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
}

void BM_TTYLogger(benchmark::State& state) {
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    auto logger = std::make_shared<TTYLogger>(TTYColorSupport::Colors256, fd);
    const LogMessagePtr message = makeMessage();
    logger->loggerQueue()->sync([&] {
        for (auto _ : state) logger->logMessage(message);
    });
    close(fd);
    state.SetItemsProcessed(state.iterations());
}

void BM_TTYFloor(benchmark::State& state) {
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string header = "2024-03-05 14:07:09:250 bench_loggers[4242:1a03] ";
    for (auto _ : state) {
        iovec pieces[3] = {{const_cast<char*>(header.data()), header.size()},
                           {const_cast<char*>(text.data()), text.size()},
                           {const_cast<char*>("\n"), 1}};
        benchmark::DoNotOptimize(writev(fd, pieces, 3));
    }
    close(fd);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FileLogger);
BENCHMARK(BM_FileFloor);
BENCHMARK(BM_TTYLogger);
BENCHMARK(BM_TTYFloor);
BENCHMARK_MAIN();
