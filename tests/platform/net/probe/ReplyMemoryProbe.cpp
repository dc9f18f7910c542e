// Posts one bridge call to the URL given, as the bridge's calls are loaded (a URL loading
// operation gathering the body in memory), then prints the code of the error it ended with (0
// for none) and the process's peak resident memory in kB: "CODE PEAK". Run by the tests in a
// process of its own, so that the peak is the load's alone.

#include <cstdio>
#include <fstream>
#include <future>
#include <string>

#include <unistd.h>

#include "platform/net/URLLoadingOperation.h"

namespace {

long peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto url = argc == 2 ? NSURL::URLWithString(argv[1]) : std::nullopt;
    if (!url) return 2;
    NSURLRequest request(*url, 60);
    request.setHTTPMethod("POST");
    request.setValue("application/json; charset=utf-8", "Content-Type");
    request.setHTTPBody(Bytes{'{', '}'});
    auto operation = std::make_shared<URLLoadingOperation>(request);
    std::promise<void> finished;
    operation->setCompletionBlock([&finished] { finished.set_value(); });
    operation->start();
    finished.get_future().wait();
    const auto error = operation->error();
    std::printf("%ld %ld\n", error ? long(error->code()) : 0L, peakResidentKilobytes());
    std::fflush(stdout);
    // The network thread is left as it is: what an ending process does with it is not measured here.
    _exit(0);
}
