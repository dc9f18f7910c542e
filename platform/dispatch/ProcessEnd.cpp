#include "platform/dispatch/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/dispatch/ThreadPool.h"

namespace {

struct Stops {
    std::mutex mutex;  // guards everything below
    std::vector<std::function<bool(ProcessEnd::Deadline)>> layers;
    bool stopping = false;
    bool stopped = false;
};

Stops& stops() {
    // Never destroyed: asked while the process ends.
    static Stops* shared = new Stops();
    return *shared;
}

}  // namespace

void ProcessEnd::addStop(std::function<bool(Deadline deadline)> stop) {
    std::lock_guard lock(stops().mutex);
    stops().layers.push_back(std::move(stop));
}

bool ProcessEnd::stopWork(double seconds) {
    const Deadline deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<Deadline::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::function<bool(Deadline)>> layers;
    {
        std::lock_guard lock(stops().mutex);
        if (stops().stopping) return stops().stopped;
        stops().stopping = true;
        layers = stops().layers;
    }
    bool stopped = true;
    // The layers first: what they are still doing would post more work to the pool.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) stopped = (*layer)(deadline) && stopped;
    stopped = ThreadPool::shared().stop(deadline) && stopped;
    std::lock_guard lock(stops().mutex);
    stops().stopped = stopped;
    return stopped;
}

void ProcessEnd::exit(int status, double seconds) {
    if (stopWork(seconds)) std::exit(status);
    // Straight to the stream, not logLine: the process ends next, and a capture would keep its last words.
    std::fprintf(stderr, "stelvane: work still running at the end; ending without cleaning up\n");
    std::fflush(nullptr);
    std::_Exit(status);
}
