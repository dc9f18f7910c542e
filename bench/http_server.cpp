// The embedded HTTP server under load from wrk, next to nginx with one worker serving the same
// files in the same run: a 1 KiB static file by GET, and POST "/buildstatus" answered
// "Received" (the Listener's connection class and handler registry; nginx returns the same
// text). Each benchmark is one wrk run of a few seconds at 1, 16 or 128 connections; it
// reports requests/s and the 99th-percentile latency of both servers and the ratio
// (ours / nginx, goal at least 0.7). IdleConnections reports the resident memory one idle
// connection costs, at 1,000 connections.
//
// Needs wrk and nginx (scripts/bench-packages.txt); bench/http_server.sh runs it.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/foundation/NSPathUtilities.h"
#include "webserver/http/HTTPServer.h"
#include "webserver/listener/Listener.h"
#include "webserver/listener/ListenerHTTPConnection.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSecondsPerRun = 5;

struct WrkResult {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    bool ok = false;
};

double milliseconds(const std::string& number, const std::string& unit) {
    const double value = std::stod(number);
    if (unit == "us") return value / 1000;
    if (unit == "s") return value * 1000;
    return value;
}

WrkResult runWrk(const std::string& url, int connections, const std::string& script) {
    const int threads = connections >= 4 ? 4 : connections;
    std::string command = "wrk --latency -t" + std::to_string(threads) + " -c" + std::to_string(connections) + " -d" +
                          std::to_string(kSecondsPerRun) + "s ";
    if (!script.empty()) command += "-s '" + script + "' ";
    command += "'" + url + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t read;
        while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, read);
        ::pclose(pipe);
    }
    WrkResult result;
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) {
        result.requestsPerSecond = std::stod(match[1]);
    }
    if (std::regex_search(output, match, std::regex(R"(\n\s+99%\s+([0-9.]+)(us|ms|s))"))) {
        result.p99Milliseconds = milliseconds(match[1], match[2]);
    }
    // Errors of any kind spoil the comparison.
    result.ok = result.requestsPerSecond > 0 && output.find("Non-2xx") == std::string::npos &&
                output.find("Socket errors") == std::string::npos;
    if (!result.ok) std::fprintf(stderr, "wrk: %s\n", output.c_str());
    return result;
}

// Everything both servers need, made once: the files, our server, nginx.
class Fixture {
public:
    static Fixture& shared() {
        static Fixture fixture;
        return fixture;
    }

    std::string ourUrl(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(ourPort_) + path; }
    std::string nginxUrl(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(nginxPort_) + path; }
    const std::string& postScript() const { return postScript_; }
    bool nginxRunning() const { return nginxPid_ > 0; }
    std::uint16_t ourPort() const { return ourPort_; }
    const HTTPServerPtr& server() const { return server_; }

    ~Fixture() {
        if (nginxPid_ > 0) {
            ::kill(nginxPid_, SIGTERM);
            ::waitpid(nginxPid_, nullptr, 0);
        }
        server_->stop();
        fs::remove_all(folder_);
    }

private:
    Fixture() {
        folder_ = fs::temp_directory_path() / ("stelvane-http-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "Web");
        fs::create_directories(folder_ / "home");
        setHomeDirectory((folder_ / "home").string());
        std::string kib(1024, 'x');
        for (std::size_t i = 0; i < kib.size(); ++i) kib[i] = char('a' + i % 26);
        std::ofstream(folder_ / "Web" / "file.txt") << kib;
        postScript_ = (folder_ / "post.lua").string();
        std::ofstream(postScript_) << "wrk.method = \"POST\"\nwrk.body = \"Build started\\nCompiling project 1 of 3\\n\"\n"
                                      "wrk.headers[\"Content-Type\"] = \"text/plain\"\n";

        Listener::singleton().addRequestHandler("/buildstatus", [](const std::string&) {});
        server_ = HTTPServer::init();
        server_->setInterface("127.0.0.1");
        server_->setDocumentRoot((folder_ / "Web").string());
        server_->setConnectionClass(Class<HTTPConnection>(Class<ListenerHTTPConnection>::of<ListenerHTTPConnection>()));
        server_->start();
        ourPort_ = server_->listeningPort();
        startNginx();
    }

    static std::uint16_t freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

    void startNginx() {
        nginxPort_ = freePort();
        const fs::path prefix = folder_ / "nginx";
        fs::create_directories(prefix / "logs");
        const fs::path config = prefix / "nginx.conf";
        std::ofstream(config) << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                                 "error_log " << (prefix / "logs/error.log").string() << ";\n"
                                 "pid " << (prefix / "nginx.pid").string() << ";\n"
                                 "events { worker_connections 4096; }\n"
                                 "http {\n  access_log off;\n  sendfile on;\n  tcp_nodelay on;\n  keepalive_requests 1000000;\n"
                                 "  client_body_temp_path " << (prefix / "body").string() << ";\n"
                                 "  server {\n    listen 127.0.0.1:" << nginxPort_ << ";\n"
                                 "    root " << (folder_ / "Web").string() << ";\n"
                                 "    location = /buildstatus { return 200 \"Received\"; }\n  }\n}\n";
        nginxPid_ = ::fork();
        if (nginxPid_ == 0) {
            ::execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until it answers.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(nginxPort_);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (up) return;
            int status;
            if (::waitpid(nginxPid_, &status, WNOHANG) == nginxPid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        nginxPid_ = -1;
    }

    fs::path folder_;
    std::string postScript_;
    HTTPServerPtr server_;
    std::uint16_t ourPort_ = 0;
    std::uint16_t nginxPort_ = 0;
    pid_t nginxPid_ = -1;
};

void compare(benchmark::State& state, const std::string& path, bool post) {
    Fixture& fixture = Fixture::shared();
    if (!fixture.nginxRunning()) {
        state.SkipWithError("nginx did not start (scripts/bench-packages.txt)");
        return;
    }
    const int connections = int(state.range(0));
    const std::string script = post ? fixture.postScript() : "";
    WrkResult ours, nginx;
    for (auto _ : state) {
        ours = runWrk(fixture.ourUrl(path), connections, script);
        nginx = runWrk(fixture.nginxUrl(path), connections, script);
    }
    if (!ours.ok || !nginx.ok) {
        state.SkipWithError("wrk reported errors");
        return;
    }
    state.counters["req_per_s"] = ours.requestsPerSecond;
    state.counters["p99_ms"] = ours.p99Milliseconds;
    state.counters["nginx_req_per_s"] = nginx.requestsPerSecond;
    state.counters["nginx_p99_ms"] = nginx.p99Milliseconds;
    state.counters["ratio"] = ours.requestsPerSecond / nginx.requestsPerSecond;
}

void BM_StaticFile(benchmark::State& state) { compare(state, "/file.txt", false); }
BENCHMARK(BM_StaticFile)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PostBuildStatus(benchmark::State& state) { compare(state, "/buildstatus", true); }
BENCHMARK(BM_PostBuildStatus)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::uint64_t residentMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

void BM_IdleConnections(benchmark::State& state) {
    Fixture& fixture = Fixture::shared();
    const std::size_t count = std::size_t(state.range(0));
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * count + 256);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    double perConnection = 0;
    for (auto _ : state) {
        const std::uint64_t before = residentMemory();
        std::vector<int> clients;
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(fixture.ourPort());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) clients.push_back(fd);
        }
        while (fixture.server()->numberOfHTTPConnections() < clients.size()) std::this_thread::yield();
        perConnection = double(residentMemory() - std::min(before, residentMemory())) / double(clients.size());
        for (int fd : clients) ::close(fd);
        while (fixture.server()->numberOfHTTPConnections() > 0) std::this_thread::yield();
    }
    state.counters["rss_bytes_per_connection"] = perConnection;
}
BENCHMARK(BM_IdleConnections)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
