// The embedded HTTP server under load from wrk, next to peers serving the same requests in the
// same run: nginx with one worker for a 1 KiB static file, Node's http server for POST
// "/buildstatus" answered "Received" (the Listener's connection class and handler registry).
// Each figure is the median of five wrk runs of a few seconds per server, the servers taking
// turns; the ratio is ours / the peer's (goals: static at least 0.7 of nginx at 16 and 128
// connections, POST at least 1 of Node). Each server's processor time per request, over all
// its runs, is reported too.
//
// SystemCallsPerGet counts, with strace -c, the system calls of all of the server's threads
// over 1,000 GETs of the static file on one keep-alive connection (goal: at most 12); the server
// runs in a process of its own for it (this program with --serve). IdleConnections reports the
// resident memory one idle connection costs, at 1,000 connections.
//
// Needs wrk, nginx and strace (scripts/bench-packages.txt) and node; bench/http_server.sh runs it.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/LoopbackConnection.h"
#include "platform/foundation/NSPathUtilities.h"
#include "webserver/http/HTTPServer.h"
#include "webserver/listener/Listener.h"
#include "webserver/listener/ListenerHTTPConnection.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSecondsPerRun = 3;
constexpr int kRunsPerServer = 5;

struct WrkResult {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    double requests = 0;
    bool ok = false;
};

// Processor time (user and system) a process has used so far, in seconds.
double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) ticks += std::stod(field);
    }
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

double milliseconds(const std::string& number, const std::string& unit) {
    const double value = std::stod(number);
    if (unit == "us") return value / 1000;
    if (unit == "s") return value * 1000;
    return value;
}

std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t read;
        while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, read);
        ::pclose(pipe);
    }
    return output;
}

WrkResult runWrk(const std::string& url, int connections, const std::string& script) {
    const int threads = connections >= 4 ? 4 : connections;
    std::string command = "wrk --latency -t" + std::to_string(threads) + " -c" + std::to_string(connections) + " -d" +
                          std::to_string(kSecondsPerRun) + "s ";
    if (!script.empty()) command += "-s '" + script + "' ";
    const std::string output = commandOutput(command + "'" + url + "' 2>&1");
    WrkResult result;
    std::smatch match;
    if (std::regex_search(output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))"))) {
        result.requestsPerSecond = std::stod(match[1]);
    }
    if (std::regex_search(output, match, std::regex(R"(([0-9]+) requests in)"))) result.requests = std::stod(match[1]);
    if (std::regex_search(output, match, std::regex(R"(\n\s+99%\s+([0-9.]+)(us|ms|s))"))) {
        result.p99Milliseconds = milliseconds(match[1], match[2]);
    }
    // Errors of any kind spoil the comparison.
    result.ok = result.requestsPerSecond > 0 && output.find("Non-2xx") == std::string::npos &&
                output.find("Socket errors") == std::string::npos;
    if (!result.ok) std::fprintf(stderr, "wrk: %s\n", output.c_str());
    return result;
}

WrkResult median(std::vector<WrkResult> runs) {
    for (const auto& run : runs) {
        if (!run.ok) return run;
    }
    std::sort(runs.begin(), runs.end(),
              [](const WrkResult& a, const WrkResult& b) { return a.requestsPerSecond < b.requestsPerSecond; });
    return runs[runs.size() / 2];
}

std::uint16_t freePort() {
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

// Until something answers on the port, or the process ends.
bool awaitPort(std::uint16_t port, pid_t pid) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = connectToLoopback(port);
        if (fd != -1) {
            ::close(fd);
            return true;
        }
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

pid_t spawn(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void end(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// The files both kinds of server serve, and our server set up as the Listener sets it up.
fs::path makeSite(const fs::path& folder) {
    fs::create_directories(folder / "Web");
    fs::create_directories(folder / "home");
    setHomeDirectory((folder / "home").string());
    std::string kib(1024, 'x');
    for (std::size_t i = 0; i < kib.size(); ++i) kib[i] = char('a' + i % 26);
    std::ofstream(folder / "Web" / "file.txt") << kib;
    return folder / "Web";
}

HTTPServerPtr startOurServer(const fs::path& root, std::uint16_t port = 0) {
    Listener::singleton().addRequestHandler("/buildstatus", [](const std::string&) {});
    auto server = HTTPServer::init();
    server->setInterface("127.0.0.1");
    server->setPort(port);
    server->setDocumentRoot(root.string());
    server->setConnectionClass(Class<HTTPConnection>(Class<ListenerHTTPConnection>::of<ListenerHTTPConnection>()));
    server->start();
    return server;
}

// Everything the comparisons need, made once: the files, our server, nginx, Node.
class Fixture {
public:
    static Fixture& shared() {
        static Fixture fixture;
        return fixture;
    }

    std::string ourUrl(const std::string& path) const { return url(ourPort_, path); }
    std::string nginxUrl(const std::string& path) const { return url(nginxPort_, path); }
    std::string nodeUrl(const std::string& path) const { return url(nodePort_, path); }
    const std::string& postScript() const { return postScript_; }
    bool nginxRunning() const { return nginxPid_ > 0; }
    bool nodeRunning() const { return nodePid_ > 0; }
    pid_t nginxPid() const { return nginxPid_; }
    pid_t nodePid() const { return nodePid_; }
    std::uint16_t ourPort() const { return ourPort_; }
    const HTTPServerPtr& server() const { return server_; }
    const fs::path& folder() const { return folder_; }

    ~Fixture() {
        end(nginxPid_);
        end(nodePid_);
        server_->stop();
        fs::remove_all(folder_);
    }

private:
    Fixture() {
        folder_ = fs::temp_directory_path() / ("stelvane-http-bench-" + std::to_string(::getpid()));
        const fs::path root = makeSite(folder_);
        postScript_ = (folder_ / "post.lua").string();
        std::ofstream(postScript_) << "wrk.method = \"POST\"\nwrk.body = \"Build started\\nCompiling project 1 of 3\\n\"\n"
                                      "wrk.headers[\"Content-Type\"] = \"text/plain\"\n";
        server_ = startOurServer(root);
        ourPort_ = server_->listeningPort();
        startNginx(root);
        startNode();
    }

    static std::string url(std::uint16_t port, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    void startNginx(const fs::path& root) {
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
                                 "    root " << root.string() << ";\n"
                                 "    location = /buildstatus { return 200 \"Received\"; }\n  }\n}\n";
        nginxPid_ = spawn({"nginx", "-p", prefix.string(), "-c", config.string()});
        if (!awaitPort(nginxPort_, nginxPid_)) end(nginxPid_);
    }

    // Node's http server answering POST "/buildstatus" as ours does, once the body is in.
    void startNode() {
        nodePort_ = freePort();
        const std::string script =
            "const http = require('http');\n"
            "http.createServer((request, response) => {\n"
            "  const chunks = [];\n"
            "  request.on('data', (chunk) => chunks.push(chunk));\n"
            "  request.on('end', () => {\n"
            "    Buffer.concat(chunks).toString('utf8');\n"
            "    const ok = request.method === 'POST' && request.url === '/buildstatus';\n"
            "    response.writeHead(ok ? 200 : 405, {'Content-Length': ok ? 8 : 0});\n"
            "    response.end(ok ? 'Received' : '');\n"
            "  });\n"
            "}).listen(" + std::to_string(nodePort_) + ", '127.0.0.1');\n";
        const fs::path path = folder_ / "server.js";
        std::ofstream(path) << script;
        nodePid_ = spawn({"node", path.string()});
        if (!awaitPort(nodePort_, nodePid_)) end(nodePid_);
    }

    fs::path folder_;
    std::string postScript_;
    HTTPServerPtr server_;
    std::uint16_t ourPort_ = 0;
    std::uint16_t nginxPort_ = 0;
    std::uint16_t nodePort_ = 0;
    pid_t nginxPid_ = -1;
    pid_t nodePid_ = -1;
};

// Requests and the processor time they took, over all runs of one server.
struct Work {
    double requests = 0;
    double seconds = 0;
    double microsecondsPerRequest() const { return requests > 0 ? seconds * 1e6 / requests : 0; }
};

WrkResult measuredRun(const std::string& url, int connections, const std::string& script, pid_t server, Work& work) {
    const double before = processorSeconds(server);
    const WrkResult result = runWrk(url, connections, script);
    work.seconds += processorSeconds(server) - before;
    work.requests += result.requests;
    return result;
}

void report(benchmark::State& state, const WrkResult& ours, const WrkResult& peer, const std::string& peerName,
            const Work& ourWork, const Work& peerWork) {
    if (!ours.ok || !peer.ok) {
        state.SkipWithError("wrk reported errors");
        return;
    }
    state.counters["cpu_us_per_req"] = ourWork.microsecondsPerRequest();
    state.counters[peerName + "_cpu_us_per_req"] = peerWork.microsecondsPerRequest();
    state.counters["req_per_s"] = ours.requestsPerSecond;
    state.counters["p99_ms"] = ours.p99Milliseconds;
    state.counters[peerName + "_req_per_s"] = peer.requestsPerSecond;
    state.counters[peerName + "_p99_ms"] = peer.p99Milliseconds;
    state.counters["ratio"] = ours.requestsPerSecond / peer.requestsPerSecond;
}

// Our server and the peer take turns, so that a change in the machine's load falls on both.
// Processor time is this process's for ours (the benchmark itself only waits for wrk meanwhile).
void compare(benchmark::State& state, const std::string& ourUrl, const std::string& peerUrl, pid_t peerPid,
             const std::string& script, const std::string& peerName) {
    const int connections = int(state.range(0));
    std::vector<WrkResult> ours, peer;
    Work ourWork, peerWork;
    for (auto _ : state) {
        for (int run = 0; run < kRunsPerServer; ++run) {
            ours.push_back(measuredRun(ourUrl, connections, script, -1, ourWork));
            peer.push_back(measuredRun(peerUrl, connections, script, peerPid, peerWork));
        }
    }
    report(state, median(ours), median(peer), peerName, ourWork, peerWork);
}

void BM_StaticFile(benchmark::State& state) {
    Fixture& fixture = Fixture::shared();
    if (!fixture.nginxRunning()) return state.SkipWithError("nginx did not start (scripts/bench-packages.txt)");
    compare(state, fixture.ourUrl("/file.txt"), fixture.nginxUrl("/file.txt"), fixture.nginxPid(), "", "nginx");
}
BENCHMARK(BM_StaticFile)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PostBuildStatus(benchmark::State& state) {
    Fixture& fixture = Fixture::shared();
    if (!fixture.nodeRunning()) return state.SkipWithError("node did not start");
    compare(state, fixture.ourUrl("/buildstatus"), fixture.nodeUrl("/buildstatus"), fixture.nodePid(), fixture.postScript(),
            "node");
}
BENCHMARK(BM_PostBuildStatus)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The "total" line of strace -c: calls are its fourth column.
long totalCalls(const std::string& summary) {
    std::smatch match;
    if (!std::regex_search(summary, match, std::regex(R"(\n\s*100\.00\s+[0-9.]+\s+(?:[0-9]+\s+)?([0-9]+)\s+(?:[0-9]+\s+)?total)")))
        return -1;
    return std::stol(match[1]);
}

// GETs on one keep-alive connection, each waiting for its whole answer.
bool getRepeatedly(std::uint16_t port, int count) {
    const int fd = connectToLoopback(port);
    if (fd == -1) return false;
    const std::string request = "GET /file.txt HTTP/1.1\r\nHost: bench\r\n\r\n";
    std::string received;
    char chunk[65536];
    for (int i = 0; i < count; ++i) {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) break;
        received.clear();
        // The header, then the 1 KiB body.
        while (true) {
            const auto end = received.find("\r\n\r\n");
            if (end != std::string::npos && received.size() >= end + 4 + 1024) break;
            const ssize_t read = ::recv(fd, chunk, sizeof chunk, 0);
            if (read <= 0) {
                ::close(fd);
                return false;
            }
            received.append(chunk, std::size_t(read));
        }
    }
    ::close(fd);
    return true;
}

void BM_SystemCallsPerGet(benchmark::State& state) {
    const Fixture& fixture = Fixture::shared();
    const std::uint16_t port = freePort();
    const fs::path summary = fixture.folder() / "strace.txt";
    double perGet = -1;
    for (auto _ : state) {
        pid_t server = spawn({"/proc/self/exe", "--serve", (fixture.folder() / "serve").string(), std::to_string(port)});
        if (!awaitPort(port, server) || !getRepeatedly(port, 10)) {
            end(server);
            return state.SkipWithError("the server process did not answer");
        }
        pid_t strace = spawn({"strace", "-f", "-c", "-o", summary.string(), "-p", std::to_string(server)});
        // strace has attached once the server's calls show in its count: give it a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool ok = getRepeatedly(port, 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(strace, SIGINT);
        ::waitpid(strace, nullptr, 0);
        end(server);
        std::ifstream in(summary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const long calls = totalCalls("\n" + text);
        if (!ok || calls < 0) return state.SkipWithError("strace gave no count (scripts/bench-packages.txt)");
        perGet = double(calls) / 1000;
        std::fprintf(stderr, "%s", text.c_str());
    }
    state.counters["syscalls_per_get"] = perGet;
}
BENCHMARK(BM_SystemCallsPerGet)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::uint64_t residentMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

// Until the server holds `count` connections, for at most `seconds`; a wait that polls rather
// than spins, so that it takes no processor from the server it waits for.
bool awaitConnections(const HTTPServerPtr& server, std::size_t count, double seconds,
                      bool (*reached)(std::size_t held, std::size_t count)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!reached(server->numberOfHTTPConnections(), count)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool atLeast(std::size_t held, std::size_t count) { return held >= count; }
bool atMost(std::size_t held, std::size_t count) { return held <= count; }

void BM_IdleConnections(benchmark::State& state) {
    Fixture& fixture = Fixture::shared();
    const std::size_t count = std::size_t(state.range(0));
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * count + 256);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // What the earlier benchmarks' clients left has gone (a server that kept a connection whose
    // client has gone would be at fault: reported, not waited for without end).
    if (!awaitConnections(fixture.server(), 0, 30, atMost))
        return state.SkipWithError("the server still holds connections whose clients have gone");
    double perConnection = 0;
    for (auto _ : state) {
        const std::uint64_t before = residentMemory();
        std::vector<int> clients;
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = connectToLoopback(fixture.ourPort());
            if (fd != -1) clients.push_back(fd);
        }
        const bool held = awaitConnections(fixture.server(), clients.size(), 60, atLeast);
        perConnection = double(residentMemory() - std::min(before, residentMemory())) / double(clients.size());
        for (int fd : clients) ::close(fd);
        if (!held) return state.SkipWithError("the server did not take every connection in");
        if (!awaitConnections(fixture.server(), 0, 60, atMost))
            return state.SkipWithError("the server kept connections whose clients had closed");
    }
    state.counters["rss_bytes_per_connection"] = perConnection;
}
BENCHMARK(BM_IdleConnections)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --serve FOLDER PORT: our server alone in this process, until it is ended.
int serve(const fs::path& folder, std::uint16_t port) {
    const auto server = startOurServer(makeSite(folder), port);
    if (!server->isRunning()) return 1;
    ::pause();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) return serve(argv[2], std::uint16_t(std::stoi(argv[3])));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
