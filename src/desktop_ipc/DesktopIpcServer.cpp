#include "desktop_ipc/DesktopIpcServer.h"

#include <array>
#include <cstdio>
#include <exception>
#include <iostream>

#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "desktop_ipc/ConnectionManager.h"
#include "desktop_ipc/RequestHandler.h"
#include "desktop_ipc/ResponseEnvelope.h"
#include "document/HostError.h"

namespace quillory {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;
// After the response, the connection lingers this long for the peer to
// close, so that unread bytes from the peer do not turn our close into a
// reset that could discard the response before the peer has read it.
constexpr auto kLingerAfterResponse = std::chrono::seconds(2);

// Everything of one connection that a stop request or a timer may touch.
// Lives in a shared_ptr so that handlers outliving the task find it gone
// (through a weak_ptr) instead of dangling.
struct ConnectionResources {
    explicit ConnectionResources(tcp::socket s)
        : socket(std::move(s)), watchdog(socket.get_executor()), replyTimer(socket.get_executor()) {}
    tcp::socket socket;
    asio::steady_timer watchdog;    // closes the socket when a read or write takes too long
    asio::steady_timer replyTimer;  // the wait for the editor's answer
    bool stopping = false;
    // Raised whenever the watchdog is re-armed or disarmed, so that an expiry
    // already queued for an earlier arming does nothing.
    std::uint64_t watchdogGeneration = 0;
};

// Arms the watchdog: when it fires before being re-armed or cancelled, the
// socket is closed and the pending read or write fails.
void armWatchdog(const std::shared_ptr<ConnectionResources>& resources, Clock::duration timeout) {
    const std::uint64_t generation = ++resources->watchdogGeneration;
    resources->watchdog.expires_after(timeout);
    resources->watchdog.async_wait([weak = std::weak_ptr(resources), generation](const asio::error_code& error) {
        if (error) return;
        if (auto live = weak.lock(); live && live->watchdogGeneration == generation) {
            asio::error_code ignored;
            live->socket.close(ignored);
        }
    });
}

void disarmWatchdog(ConnectionResources& resources) {
    ++resources.watchdogGeneration;
    resources.watchdog.cancel();
}

// Removes a task from the manager when the task's frame goes away.
class ManagerRegistration {
public:
    ManagerRegistration(std::shared_ptr<ConnectionManager> manager, std::uint64_t registration)
        : manager_(std::move(manager)), registration_(registration) {}
    ~ManagerRegistration() {
        if (manager_) manager_->remove(registration_);
    }
    ManagerRegistration(const ManagerRegistration&) = delete;
    ManagerRegistration& operator=(const ManagerRegistration&) = delete;

private:
    std::shared_ptr<ConnectionManager> manager_;
    std::uint64_t registration_;
};

struct ReplyWaitResult {
    ReplyWaitEnd end = ReplyWaitEnd::timedOut;
    Json answer;
};

// Waits on the reply slot until it yields, the deadline passes or the
// server stops. The slot's sender wakes us by cancelling the reply timer on
// our strand.
asio::awaitable<ReplyWaitResult> waitForReply(std::shared_ptr<ConnectionResources> resources, ReplyReceiver& receiver,
                                              Clock::time_point deadline) {
    auto executor = resources->socket.get_executor();
    auto wake = [executor, weak = std::weak_ptr(resources)] {
        asio::post(executor, [weak] {
            if (auto live = weak.lock()) live->replyTimer.cancel();
        });
    };
    for (;;) {
        ReplyPoll poll = receiver.pollOrWatch(wake);
        if (poll.state == ReplyPoll::State::value)
            co_return ReplyWaitResult{ReplyWaitEnd::answered, std::move(poll.value)};
        if (poll.state == ReplyPoll::State::closed) co_return ReplyWaitResult{ReplyWaitEnd::closed, {}};
        if (resources->stopping || Clock::now() >= deadline) co_return ReplyWaitResult{};
        resources->replyTimer.expires_at(deadline);
        asio::error_code ignored;
        co_await resources->replyTimer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
}

asio::awaitable<void> serveConnection(std::shared_ptr<ConnectionResources> resources, std::string token,
                                      std::shared_ptr<DesktopIpcState> state,
                                      std::shared_ptr<const DesktopIpcContext> context, DesktopIpcOptions options) {
    tcp::socket& socket = resources->socket;
    asio::error_code error;

    // Read the request line; an over-long one is drained to its end.
    RequestLineFramer framer;
    std::vector<char> buffer(kReadChunkBytes);
    armWatchdog(resources, options.requestReadTimeout);
    while (framer.status() == RequestLineFramer::Status::needMore) {
        const std::size_t received =
            co_await socket.async_read_some(asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::eof) {
            framer.finish();
            break;
        }
        if (error || resources->stopping) co_return;  // read failure: close without a word
        framer.consume(std::string_view(buffer.data(), received));
    }
    disarmWatchdog(*resources);
    buffer = {};

    RequestStep step = handleRequestLine(framer, token, *state, *context);
    Json response;
    if (std::holds_alternative<CloseSilently>(step)) co_return;
    if (auto* immediate = std::get_if<RespondNow>(&step)) {
        response = std::move(immediate->response);
    } else {
        auto& awaiting = std::get<AwaitEditor>(step);
        const auto deadline = Clock::now() + options.responseTimeout;
        ReplyWaitResult result = co_await waitForReply(resources, awaiting.receiver, deadline);
        if (result.end == ReplyWaitEnd::timedOut) {
            // Stop listening first, then withdraw: an answer landing between
            // the two is refused as "IPC requester disconnected".
            awaiting.receiver.stopListening();
            state->withdraw(awaiting.id, awaiting.receiver);
        }
        if (resources->stopping) co_return;
        response = responseAfterWait(awaiting.id, result.end, std::move(result.answer));
    }

    const std::string line = encodeResponseLine(response);
    response = nullptr;
    armWatchdog(resources, options.responseWriteTimeout);
    co_await asio::async_write(socket, asio::buffer(line), asio::redirect_error(asio::use_awaitable, error));
    if (error || resources->stopping) co_return;  // the peer may have gone; nothing to do about it

    // Half-close, then wait (briefly) for the peer to close its side.
    socket.shutdown(tcp::socket::shutdown_send, error);
    armWatchdog(resources, kLingerAfterResponse);
    std::array<char, 4096> discard{};
    while (!error && !resources->stopping) {
        co_await socket.async_read_some(asio::buffer(discard), asio::redirect_error(asio::use_awaitable, error));
    }
    disarmWatchdog(*resources);
}

asio::awaitable<void> runConnection(tcp::socket socket, std::string token, std::shared_ptr<DesktopIpcState> state,
                                    std::shared_ptr<const DesktopIpcContext> context, DesktopIpcOptions options,
                                    std::shared_ptr<ConnectionManager> manager) {
    auto resources = std::make_shared<ConnectionResources>(std::move(socket));
    std::optional<ManagerRegistration> registration;
    if (manager) {
        const auto added = manager->add(resources->socket.get_executor(), [weak = std::weak_ptr(resources)] {
            if (auto live = weak.lock()) {
                live->stopping = true;
                asio::error_code ignored;
                live->socket.close(ignored);
                live->watchdog.cancel();
                live->replyTimer.cancel();
            }
        });
        if (!added) co_return;
        registration.emplace(manager, *added);
    }
    try {
        co_await serveConnection(resources, std::move(token), std::move(state), std::move(context), std::move(options));
    } catch (const std::exception&) {
        // A failure inside one connection (for example memory exhausted)
        // ends that connection only.
    }
    asio::error_code ignored;
    disarmWatchdog(*resources);
    resources->socket.close(ignored);
}

bool acceptFailureIsTransient(const asio::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again ||
           error == asio::error::connection_aborted;
}

bool acceptFailureIsExhaustion(const asio::error_code& error) {
    return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
           error == asio::error::no_memory || error == std::errc::too_many_files_open_in_system;
}

struct ListenerResources {
    explicit ListenerResources(const asio::any_io_executor& executor) : acceptor(executor), backoff(executor) {}
    tcp::acceptor acceptor;
    asio::steady_timer backoff;
};

// The accept loop. `pool` is the executor whose strands the connections run
// on, so that they are served side by side.
asio::awaitable<std::string> runServer(std::shared_ptr<const DesktopIpcContext> context,
                                       std::shared_ptr<DesktopIpcState> state, DesktopIpcOptions options,
                                       std::shared_ptr<ConnectionManager> manager, asio::any_io_executor pool) {
    auto executor = co_await asio::this_coro::executor;
    asio::error_code error;
    const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    auto listener = std::make_shared<ListenerResources>(executor);
    tcp::acceptor& acceptor = listener->acceptor;
    acceptor.open(loopback.protocol(), error);
    if (!error) acceptor.bind(loopback, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) co_return "Could not bind desktop IPC: " + osErrorText(error);

    const tcp::endpoint local = acceptor.local_endpoint(error);
    if (error) co_return osErrorText(error);

    DesktopDescriptor descriptor;
    try {
        descriptor.token = makeAccessToken();
    } catch (const std::system_error& failure) {
        co_return osErrorText(failure.code());
    }
    descriptor.protocolVersion = kDesktopProtocolVersion;
    descriptor.channel = channelForAppIdentifier(context->appIdentifier);
    descriptor.host = "127.0.0.1";
    descriptor.port = local.port();
    descriptor.pid = static_cast<std::uint32_t>(::getpid());
    descriptor.startedAt = startedAtText(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    const auto path =
        options.descriptorPath.empty() ? desktopDescriptorPath(context->appIdentifier) : options.descriptorPath;
    if (auto failure = writeDesktopDescriptor(path, descriptor)) co_return *failure;
    if (options.onListening) options.onListening(descriptor);

    const auto added = manager->add(executor, [weak = std::weak_ptr(listener)] {
        if (auto live = weak.lock()) {
            asio::error_code ignored;
            live->acceptor.close(ignored);
            live->backoff.cancel();
        }
    });
    if (!added) co_return std::string("Desktop IPC server was stopped");
    ManagerRegistration registration(manager, *added);

    for (;;) {
        tcp::socket socket =
            co_await acceptor.async_accept(asio::make_strand(pool), asio::redirect_error(asio::use_awaitable, error));
        if (manager->stopped()) co_return std::string("Desktop IPC server was stopped");
        if (error) {
            if (acceptFailureIsTransient(error)) continue;
            if (acceptFailureIsExhaustion(error)) {
                // Out of descriptors or memory: wait for connections to end
                // instead of giving up the agent channel for good.
                listener->backoff.expires_after(std::chrono::milliseconds(100));
                co_await listener->backoff.async_wait(asio::redirect_error(asio::use_awaitable, error));
                continue;
            }
            co_return osErrorText(error);
        }
        auto connectionExecutor = socket.get_executor();
        asio::co_spawn(connectionExecutor,
                       runConnection(std::move(socket), descriptor.token, state, context, options, manager),
                       asio::detached);
    }
}

}  // namespace

asio::awaitable<std::string> runDesktopIpc(std::shared_ptr<const DesktopIpcContext> context,
                                           std::shared_ptr<DesktopIpcState> state, DesktopIpcOptions options) {
    auto executor = co_await asio::this_coro::executor;
    co_return co_await runServer(std::move(context), std::move(state), std::move(options),
                                 std::make_shared<ConnectionManager>(), executor);
}

asio::awaitable<void> handleIpcConnection(tcp::socket socket, std::string token, std::shared_ptr<DesktopIpcState> state,
                                          std::shared_ptr<const DesktopIpcContext> context, DesktopIpcOptions options) {
    co_await runConnection(std::move(socket), std::move(token), std::move(state), std::move(context),
                           std::move(options), nullptr);
}

void writeDesktopIpcStopped(const std::string& reason) {
    const std::string line = "Desktop IPC stopped: " + reason + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

DesktopIpcServer::DesktopIpcServer(DesktopIpcContext context, std::shared_ptr<DesktopIpcState> state,
                                   DesktopIpcOptions options, unsigned threadCount)
    : context_(std::make_shared<const DesktopIpcContext>(std::move(context))),
      state_(std::move(state)),
      options_(std::move(options)),
      threadCount_(threadCount == 0 ? 1 : threadCount),
      manager_(std::make_shared<ConnectionManager>()) {}

DesktopIpcServer::~DesktopIpcServer() { stop(); }

void DesktopIpcServer::start(StoppedHandler onStopped) {
    if (started_) return;
    started_ = true;
    io_ = std::make_unique<asio::io_context>(static_cast<int>(threadCount_));

    DesktopIpcOptions options = options_;
    options.onListening = [this, userHook = options_.onListening](const DesktopDescriptor& descriptor) {
        {
            std::lock_guard lock(statusMutex_);
            listening_ = descriptor;
        }
        statusChanged_.notify_all();
        if (userHook) userHook(descriptor);
    };
    // The accept loop runs on a strand of its own so that a stop request
    // and the loop never touch the listener at the same time.
    asio::co_spawn(asio::make_strand(*io_),
                   runServer(context_, state_, std::move(options), manager_, io_->get_executor()),
                   [this, onStopped = std::move(onStopped)](std::exception_ptr failure, std::string reason) {
                       if (failure) {
                           try {
                               std::rethrow_exception(failure);
                           } catch (const std::exception& error) {
                               reason = error.what();
                           } catch (...) {
                               reason = "unknown failure";
                           }
                       }
                       if (manager_->stopped()) return;  // a requested stop is not a failure
                       {
                           std::lock_guard lock(statusMutex_);
                           failure_ = reason;
                       }
                       statusChanged_.notify_all();
                       if (onStopped) onStopped(reason);
                   });
    threads_.reserve(threadCount_);
    for (unsigned i = 0; i < threadCount_; ++i) threads_.emplace_back([io = io_.get()] { io->run(); });
}

std::optional<DesktopDescriptor> DesktopIpcServer::waitUntilListening(std::chrono::milliseconds timeout) {
    std::unique_lock lock(statusMutex_);
    statusChanged_.wait_for(lock, timeout, [this] { return listening_.has_value() || failure_.has_value(); });
    return listening_;
}

std::optional<std::string> DesktopIpcServer::waitUntilFailed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(statusMutex_);
    statusChanged_.wait_for(lock, timeout, [this] { return failure_.has_value(); });
    return failure_;
}

void DesktopIpcServer::stop() {
    if (!io_) return;
    // Each task closes its own socket on its own strand and ends normally;
    // the threads return once no task is left.
    manager_->stopAll();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    io_.reset();
}

}  // namespace quillory
