// Round-trip load on the Desktop IPC channel.
//
// Measures the median latency of sequential requests and the request rate of
// many concurrent clients, each request a full agent exchange (connect, one
// request line, one response line, close).
//
//   desktop_ipc_load                      standalone: an in-process server with
//                                         a trivial responder for getStatus
//   desktop_ipc_load --running [--app-id com.quillory.desktop]
//                                         the running editor, found by ipc.json
//   desktop_ipc_load --descriptor PATH    the server a given ipc.json names
//   desktop_ipc_load --serve              standalone server only; prints the
//                                         descriptor path and waits for Enter
//
// Other options: --sequential N (default 2000), --clients N (default 32),
// --per-client N (default 200), --command JSON (default {"type":"getStatus"}),
// --idle N (default 0): connections opened first that never send a byte and
// stay open while the others are measured.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcClient.h"
#include "desktop_ipc/DesktopIpcServer.h"
#include "desktop_ipc/ResponseEnvelope.h"

namespace {

using namespace quillory;
using Clock = std::chrono::steady_clock;

constexpr auto kRequestTimeout = std::chrono::milliseconds(30'000);

// Answers every request event from one thread, as the editor's GUI thread
// would, with a getStatus-shaped result.
class TrivialResponder {
public:
    // The thread starts in the body, once the mutex, condition variable, queue and flag all exist,
    // because run() uses them at once.
    explicit TrivialResponder(std::shared_ptr<DesktopIpcState> state) : state_(std::move(state)) {
        thread_ = std::thread([this] { run(); });
    }
    // Setting the flag under the mutex keeps the worker from missing it between testing its
    // condition and falling asleep. The join must finish before the members go away. Ids still
    // queued are dropped unanswered, since run() looks at quitting_ before the queue.
    ~TrivialResponder() {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    // The callback holds `this`, so the responder has to outlive whatever server was given the
    // context. It only queues the request's id and returns an empty optional; the answer follows
    // later from run(), through state_.
    DesktopIpcContext context() {
        return {"com.quillory.desktop.bench", [this](std::string_view, const Json& payload) {
                    {
                        std::lock_guard lock(mutex_);
                        queue_.push_back(payload["id"].get<std::string>());
                    }
                    // Notified after the lock is released, so the woken thread does not run
                    // straight into a held mutex.
                    changed_.notify_one();
                    return std::optional<std::string>();
                }};
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The condition is tested before sleeping, so ids queued while the lock was released
            // below are picked up without another notification. It also covers spurious wake-ups.
            changed_.wait(lock, [this] { return quitting_ || !queue_.empty(); });
            if (quitting_) return;
            // Moved out before pop_front() destroys the element.
            const std::string id = std::move(queue_.front());
            queue_.pop_front();
            // Answering happens without the lock, so that the callback can go on queuing ids
            // meanwhile; holding it would make new requests wait for each completion.
            lock.unlock();
            Json result = Json::object();
            result["ready"] = true;
            result["path"] = nullptr;
            result["revision"] = 0;
            result["dirty"] = false;
            result["renderer"] = "bench";
            (void)state_->completeDesktopIpcRequest(id, successEnvelope(id, std::move(result)));
            lock.lock();
        }
    }
    std::shared_ptr<DesktopIpcState> state_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool quitting_ = false;
    std::thread thread_;
};

// The defaults stand for whatever parseArguments() does not set. appId matters only when the
// descriptor path has to be derived from it, that is with --running and no --descriptor.
struct Options {
    std::optional<std::filesystem::path> descriptor;
    bool running = false;
    bool serveOnly = false;
    std::string appId = "com.quillory.desktop";
    int sequential = 2000;
    int clients = 32;
    int perClient = 200;
    int idle = 0;
    Json command = Json{{"type", "getStatus"}};
};

// Connections that never send anything, closed when this goes away.
class IdleConnections {
public:
    // Opens up to `count` connections. The first failure is printed and ends the loop, but the
    // sockets opened so far are kept and the measurement goes ahead, so the line printed at the
    // end gives the real number.
    IdleConnections(const DesktopDescriptor& descriptor, int count) {
        // Each idle connection takes a descriptor here and one in the server.
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            // A process may raise its soft limit up to the hard one without privileges. The limit
            // is per process: it also covers the standalone server in this process, but not a
            // running editor, which keeps its own.
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(descriptor.port);
        ::inet_pton(AF_INET, descriptor.host.c_str(), &address.sin_addr);
        for (int i = 0; i < count; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                // Printed before close(), which could overwrite errno.
                std::perror("idle connection");
                if (socket >= 0) ::close(socket);
                break;
            }
            sockets_.push_back(socket);
        }
        std::printf("idle: %zu connections open that send nothing\n", sockets_.size());
    }
    ~IdleConnections() {
        for (const int socket : sockets_) ::close(socket);
    }
    // A copy would close the same descriptor numbers a second time, by then perhaps reused for
    // other sockets.
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

private:
    std::vector<int> sockets_;
};

// Succeeds only for a JSON object whose "ok" is true; a missing "ok" counts as failure. Exceptions
// become false here, because one escaping from a client thread in measure() would terminate the
// program.
bool roundTrip(const DesktopDescriptor& descriptor, const std::string& id, const Json& command) {
    try {
        const Json response = sendDesktopCommand(descriptor, id, command, kRequestTimeout);
        return response.is_object() && response.value("ok", false);
    } catch (const std::exception& error) {
        // Shared by all client threads, so only one exception is printed per run and later ones
        // are merely counted. A response without a true "ok" throws nothing and is not printed.
        static std::once_flag reported;
        std::call_once(reported, [&] { std::cerr << "first failure: " << error.what() << '\n'; });
        return false;
    }
}

// Expects ascending values and picks the nearest rank without interpolating. With 2000 samples and
// fraction 0.95, 0.95 × 1999 + 0.5 = 1899.55, which truncates to index 1899.
double percentile(std::vector<double> sorted, double fraction) {
    if (sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

void measure(const DesktopDescriptor& descriptor, const Options& options) {
    // The process id keeps the request ids of two runs against the same server apart; the parts
    // added below keep them distinct within a run, as in "c3-17" for client 3, request 17.
    const std::string prefix = "load-" + std::to_string(::getpid()) + "-";
    // Needs a name: a temporary would close its sockets at the end of this statement, whereas
    // these stay open through both phases.
    const IdleConnections idle(descriptor, options.idle);
    // Warm-up, so that the first connections do not count.
    for (int i = 0; i < 50; ++i) roundTrip(descriptor, prefix + "warm-" + std::to_string(i), options.command);

    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(options.sequential));
    int failures = 0;
    for (int i = 0; i < options.sequential; ++i) {
        const auto start = Clock::now();
        if (!roundTrip(descriptor, prefix + "seq-" + std::to_string(i), options.command)) ++failures;
        // Failed round trips are recorded too, so a quick refusal or a long timeout shows up in
        // the percentiles.
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("sequential: %d round trips, %d failed; latency ms: median %.3f, p95 %.3f, p99 %.3f, max %.3f\n",
                options.sequential, failures, percentile(latencies, 0.5), percentile(latencies, 0.95),
                percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back());

    std::atomic<int> concurrentFailures{0};
    std::vector<std::thread> clients;
    // Started before the threads are created and read after the last join, so thread start-up is
    // part of the measured time.
    const auto start = Clock::now();
    for (int c = 0; c < options.clients; ++c) {
        // `c` is copied because the loop changes it while the threads run. The rest can be
        // captured by reference, as every thread is joined before measure() returns.
        clients.emplace_back([&, c] {
            for (int i = 0; i < options.perClient; ++i) {
                const std::string id = prefix + "c" + std::to_string(c) + "-" + std::to_string(i);
                if (!roundTrip(descriptor, id, options.command)) ++concurrentFailures;
            }
        });
    }
    for (auto& client : clients) client.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Includes failed requests, and so does the rate: 32 × 200 = 6400 requests in 2 s print as
    // 3200 requests/s.
    const int total = options.clients * options.perClient;
    std::printf("concurrent: %d clients x %d requests = %d in %.3f s, %d failed; %.0f requests/s\n", options.clients,
                options.perClient, total, seconds, concurrentFailures.load(), total / seconds);
}

// Returns false for an unknown option, a missing value or one that is refused; options read before
// that point stay changed, and main() then exits with the usage text.
bool parseArguments(int argc, char* argv[], Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances `i` past the value, so the loop does not take it for an option.
        const auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const auto number = [&](int& target) {
            const char* value = next();
            if (!value) return false;
            target = std::atoi(value);
            // atoi() yields 0 for text without a leading number, so such text is refused together
            // with zero and negatives. An idle count of 0 is therefore had by leaving --idle out.
            return target > 0;
        };
        if (arg == "--running") {
            options.running = true;
        } else if (arg == "--serve") {
            options.serveOnly = true;
        } else if (arg == "--descriptor") {
            const char* value = next();
            if (!value) return false;
            options.descriptor = value;
        } else if (arg == "--app-id") {
            const char* value = next();
            if (!value) return false;
            options.appId = value;
        } else if (arg == "--sequential") {
            if (!number(options.sequential)) return false;
        } else if (arg == "--clients") {
            if (!number(options.clients)) return false;
        } else if (arg == "--per-client") {
            if (!number(options.perClient)) return false;
        } else if (arg == "--idle") {
            if (!number(options.idle)) return false;
        } else if (arg == "--command") {
            const char* value = next();
            if (!value) return false;
            // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
            options.command = Json::parse(value, nullptr, false);
            if (options.command.is_discarded()) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::cerr << "usage: desktop_ipc_load [--running [--app-id ID] | --descriptor PATH | --serve] "
                     "[--sequential N] [--clients N] [--per-client N] [--idle N] [--command JSON]\n";
        return 2;
    }

    // Either option takes precedence over --serve, and a given path over the one derived from the
    // app id.
    if (options.running || options.descriptor) {
        const auto path = options.descriptor ? *options.descriptor : desktopDescriptorPath(options.appId);
        const auto descriptor = readDesktopDescriptor(path);
        if (!descriptor) {
            std::cerr << "no discovery file at " << path << '\n';
            return 2;
        }
        std::printf("target: running server on %s:%u (%s)\n", descriptor->host.c_str(), descriptor->port, path.c_str());
        // Failed requests show in the printed counts, not in the exit code.
        measure(*descriptor, options);
        return 0;
    }

    auto state = std::make_shared<DesktopIpcState>();
    // Declared before the server, hence destroyed after it, so the callback's target exists for
    // the server's whole life.
    TrivialResponder responder(state);
    std::string folder = (std::filesystem::temp_directory_path() / "quillory-ipc-load-XXXXXX").string();
    // mkdtemp() writes the chosen name over the six X's in place, so `folder` holds the real path
    // from here on.
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    DesktopIpcOptions serverOptions;
    serverOptions.descriptorPath = std::filesystem::path(folder) / "Quillory" / "ipc.json";
    DesktopIpcServer server(responder.context(), state, serverOptions);
    server.start();
    state->desktopIpcReady();
    const auto descriptor = server.waitUntilListening(std::chrono::seconds(10));
    if (!descriptor) return 2;

    if (options.serveOnly) {
        std::printf("serving; descriptor: %s\npress Enter to stop\n", serverOptions.descriptorPath.c_str());
        // Piped output is usually buffered in blocks; without the flush a script could wait for
        // the path while getchar() blocks. End of input also ends that wait.
        std::fflush(stdout);
        std::getchar();
    } else {
        std::printf("target: standalone server with a trivial responder on port %u\n", descriptor->port);
        measure(*descriptor, options);
    }
    server.stop();
    removeDesktopDescriptorAt(serverOptions.descriptorPath);
    std::error_code ignored;
    // The error_code overload does not throw on file system errors, so failing to clean up leaves
    // the exit code at 0.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
