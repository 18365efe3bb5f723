#pragma once

// The agent's end of the wire, for tools, load programs and tests: one
// connection, one request line, one response line. Blocking, with a
// deadline on the whole exchange.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "desktop_ipc/DesktopDescriptor.h"
#include "document/Document.h"

namespace quillory {

// A failure to reach the server or to get a whole response in time.
class DesktopIpcClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No connection could be made: nothing was sent, so the request may be
// sent again (to a server started meanwhile, for example).
class DesktopIpcConnectError : public DesktopIpcClientError {
public:
    using DesktopIpcClientError::DesktopIpcClientError;
};

// Connects to host:port, writes `bytes`, ends the sending side when
// `endSending` is set, and returns everything the server sends until it
// closes the connection. Throws DesktopIpcConnectError when the connection
// cannot be made, DesktopIpcClientError for later failures.
std::string exchangeBytes(const std::string& host, std::uint16_t port, std::string_view bytes,
                          std::chrono::milliseconds timeout, bool endSending = false);

// The request line for a command: compact JSON and a line feed.
std::string requestLine(const std::string& id, const std::string& token, const Json& command);

// Sends one command to the server a descriptor names and returns the parsed
// response. Throws DesktopIpcClientError when no single JSON response
// arrives in time.
Json sendDesktopCommand(const DesktopDescriptor& descriptor, const std::string& id, const Json& command,
                        std::chrono::milliseconds timeout);

// A fresh request ID: "agent-" and 32 random hexadecimal digits.
std::string makeRequestId();

}  // namespace quillory
