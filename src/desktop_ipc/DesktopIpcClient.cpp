/*
 * Carries one request to a server and its answer back over a fresh TCP connection, blocking the
 * caller. sendDesktopCommand builds the line with requestLine, passes it to exchangeBytes and
 * parses the first line that comes back. exchangeBytes connects, writes and reads as asynchronous
 * operations on a private io_context, and runUntil drives each one to its end. One deadline, fixed
 * at the start, covers all three steps, so time spent connecting is no longer there for reading.
 */
#include "desktop_ipc/DesktopIpcClient.h"

#include <array>
#include <random>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include "desktop_ipc/ResponseEnvelope.h"
#include "document/HostError.h"
#include "document/JsonText.h"

namespace quillory {

using asio::ip::tcp;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the io_context until `done` or the deadline; on the deadline the
// socket is closed so that the pending operation ends.
void runUntil(asio::io_context& io, tcp::socket& socket, const bool& done, Clock::time_point deadline,
              const char* step) {
    // An io_context that ran out of work in the previous step stays stopped; without the restart,
    // run_one_for would return at once and the new operation would never complete.
    io.restart();
    while (!done) {
        const auto now = Clock::now();
        if (now >= deadline) {
            asio::error_code ignored;
            socket.close(ignored);
            // The handlers hold references to locals of exchangeBytes, so they must run before the
            // exception unwinds that frame.
            io.run();  // let the aborted operation complete
            throw DesktopIpcClientError(std::string("Timed out while ") + step);
        }
        // One handler may be only part of a longer write, so the loop checks `done` again rather
        // than trusting a single run.
        io.run_one_for(deadline - now);
    }
}

}  // namespace

std::string exchangeBytes(const std::string& host, std::uint16_t port, std::string_view bytes,
                          std::chrono::milliseconds timeout, bool endSending) {
    const auto deadline = Clock::now() + timeout;
    asio::io_context io;
    tcp::socket socket(io);
    asio::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (error) throw DesktopIpcConnectError("Invalid server address: " + host);

    bool done = false;
    socket.async_connect(tcp::endpoint(address, port), [&](const asio::error_code& e) {
        error = e;
        done = true;
    });
    try {
        runUntil(io, socket, done, deadline, "connecting");
    } catch (const DesktopIpcClientError& timedOut) {
        // Rethrown as the connect type because nothing has been sent yet, which is what tells a
        // caller that a retry is possible.
        throw DesktopIpcConnectError(timedOut.what());
    }
    if (error) {
        throw DesktopIpcConnectError("Could not connect to " + host + ":" + std::to_string(port) + ": " +
                                     osErrorText(error));
    }

    done = false;
    asio::async_write(socket, asio::buffer(bytes.data(), bytes.size()), [&](const asio::error_code& e, std::size_t) {
        error = e;
        done = true;
    });
    runUntil(io, socket, done, deadline, "sending the request");
    // The server may answer (and close) before taking all of an over-long
    // request; what it sent is still worth reading.
    const bool sendFailed = static_cast<bool>(error);
    if (!sendFailed && endSending) socket.shutdown(tcp::socket::shutdown_send, error);

    std::string received;
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        done = false;
        std::size_t count = 0;
        socket.async_read_some(asio::buffer(buffer), [&](const asio::error_code& e, std::size_t n) {
            error = e;
            count = n;
            done = true;
        });
        runUntil(io, socket, done, deadline, "waiting for the response");
        received.append(buffer.data(), count);
        if (error == asio::error::eof) break;
        if (error) {
            // Bytes already received outweigh a late error. A reset before any byte returns an
            // empty string, which sendDesktopCommand reports as a missing response.
            if (!received.empty() || error == asio::error::connection_reset) break;
            throw DesktopIpcClientError("Connection failed: " + osErrorText(error));
        }
    }
    return received;
}

std::string requestLine(const std::string& id, const std::string& token, const Json& command) {
    Json request = Json::object();
    request["protocolVersion"] = kDesktopProtocolVersion;
    request["id"] = id;
    request["token"] = token;
    request["command"] = command;
    std::string line = writeCompactSorted(request);
    line += '\n';
    return line;
}

Json sendDesktopCommand(const DesktopDescriptor& descriptor, const std::string& id, const Json& command,
                        std::chrono::milliseconds timeout) {
    const std::string received =
        exchangeBytes(descriptor.host, descriptor.port, requestLine(id, descriptor.token, command), timeout);
    // Text after the first line feed is ignored, and an answer cut off before its line feed is
    // rejected even if it would parse.
    const auto newline = received.find('\n');
    if (received.empty() || newline == std::string::npos) {
        throw DesktopIpcClientError("The server closed the connection without a response");
    }
    Json response = Json::parse(received.substr(0, newline), nullptr, false);
    if (response.is_discarded()) throw DesktopIpcClientError("The server's response is not JSON");
    return response;
}

std::string makeRequestId() {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "agent-";
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = source();
        for (int k = 0; k < 8; ++k) {
            // Lowest four bits first: the word 0x1F adds "f1000000". Four words of eight digits
            // make 32.
            id += kHex[word & 0xF];
            word >>= 4;
        }
    }
    return id;
}

}  // namespace quillory
