#pragma once

// How much more resident memory the process reached since this was made than it held then:
// the high-water mark is started again from what the process holds (/proc/self/clear_refs).
// The figure is the whole process's: run such a benchmark alone.

#include <fstream>
#include <optional>
#include <string>

class PeakMemory {
public:
    PeakMemory() : known_(resetPeak()), before_(statusBytes("VmRSS")) {}
    // std::nullopt where the mark cannot be started again.
    std::optional<double> reached() const {
        if (!known_) return std::nullopt;
        return statusBytes("VmHWM") - before_;
    }

private:
    // A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
    static double statusBytes(const std::string& key) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(key + ":", 0) == 0) return 1024 * std::stod(line.substr(key.size() + 1));
        return 0;
    }
    static bool resetPeak() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        return bool(clear);
    }

    bool known_;
    double before_;
};
