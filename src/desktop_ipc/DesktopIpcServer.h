#pragma once

// The Desktop IPC server: a loopback TCP listener that takes one JSON
// request line per connection, checks its envelope, hands the command to
// the editor through the request bridge and writes the editor's answer back.
//
// `runDesktopIpc` and `handleIpcConnection` are the server's two tasks
// on an Asio executor; `DesktopIpcServer` is the runtime that owns the
// worker threads, starts the server task and stops everything on shutdown.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "desktop_ipc/DesktopDescriptor.h"
#include "desktop_ipc/DesktopIpcContext.h"
#include "desktop_ipc/DesktopIpcState.h"

namespace quillory {

class ConnectionManager;

struct DesktopIpcOptions {
    // How long a connection waits for the editor's answer, counted from the
    // moment the request event was handed over.
    std::chrono::steady_clock::duration responseTimeout = std::chrono::seconds(90);
    // How long a peer may take to send its request line, and to take its
    // response, before the connection is closed without an answer. Real
    // agents write their line at once; this only stops an idle or stalled
    // peer from holding a connection open forever.
    std::chrono::steady_clock::duration requestReadTimeout = std::chrono::seconds(60);
    std::chrono::steady_clock::duration responseWriteTimeout = std::chrono::seconds(60);
    // Where ipc.json is written; empty means desktopDescriptorPath().
    std::filesystem::path descriptorPath;
    // Called once the descriptor is on disk, before the first accept.
    std::function<void(const DesktopDescriptor&)> onListening;
};

// Binds 127.0.0.1 on a system-chosen port, makes the token, writes ipc.json
// and accepts connections, each served by its own handleIpcConnection
// task, until accepting fails. Returns the failure text. Connections run on
// strands of the executor this task runs on.
asio::awaitable<std::string> runDesktopIpc(std::shared_ptr<const DesktopIpcContext> context,
                                           std::shared_ptr<DesktopIpcState> state, DesktopIpcOptions options = {});

// Serves one request on an accepted connection and closes it. The socket's
// executor should be a strand (it is when accepted by runDesktopIpc).
asio::awaitable<void> handleIpcConnection(asio::ip::tcp::socket socket, std::string token,
                                          std::shared_ptr<DesktopIpcState> state,
                                          std::shared_ptr<const DesktopIpcContext> context, DesktopIpcOptions options);

// Writes "Desktop IPC stopped: {reason}" and a line feed to standard error.
void writeDesktopIpcStopped(const std::string& reason);

// Owns the server's worker threads. Create it once per run (after the
// shared state), call start() during set-up and stop() (or destroy it)
// before the process exits; then call removeDesktopDescriptor.
class DesktopIpcServer {
public:
    using StoppedHandler = std::function<void(const std::string& reason)>;

    DesktopIpcServer(DesktopIpcContext context, std::shared_ptr<DesktopIpcState> state, DesktopIpcOptions options = {},
                     unsigned threadCount = 2);
    ~DesktopIpcServer();
    DesktopIpcServer(const DesktopIpcServer&) = delete;
    DesktopIpcServer& operator=(const DesktopIpcServer&) = delete;

    // Starts the worker threads and the server task and returns at once.
    // When the server ends with a failure, `onStopped` is called with its
    // text on a worker thread. Calling start() twice does nothing.
    void start(StoppedHandler onStopped = writeDesktopIpcStopped);

    // Waits until the descriptor is written (returns it) or the server has
    // stopped or the time is up (returns nothing).
    std::optional<DesktopDescriptor> waitUntilListening(std::chrono::milliseconds timeout);

    // Waits until the server task has ended by itself and returns its
    // failure text; nothing while it still runs when the time is up.
    std::optional<std::string> waitUntilFailed(std::chrono::milliseconds timeout);

    // Stops accepting, abandons every connection (closing its socket) and
    // joins the worker threads. Safe to call more than once; not from the
    // `onStopped` handler, which runs on one of those threads.
    void stop();

private:
    std::shared_ptr<const DesktopIpcContext> context_;
    std::shared_ptr<DesktopIpcState> state_;
    DesktopIpcOptions options_;
    unsigned threadCount_;
    std::shared_ptr<ConnectionManager> manager_;
    std::unique_ptr<asio::io_context> io_;
    std::vector<std::thread> threads_;

    std::mutex statusMutex_;
    std::condition_variable statusChanged_;
    std::optional<DesktopDescriptor> listening_;
    std::optional<std::string> failure_;
    bool started_ = false;
};

}  // namespace quillory
