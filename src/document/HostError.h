#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace quillory {

// The failure of a host command: one plain English text and nothing else.
// The editor shows it as the failure's message; the agent channel reports
// it under "DESKTOP_ERROR".
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}

    const char* message() const noexcept { return what(); }
};

// The system's description of `code` followed by " (os error {code})", for
// example "No such file or directory (os error 2)".
std::string osErrorText(int code);

// The same for an error code of the system or generic category; any other
// category gives its plain message.
std::string osErrorText(const std::error_code& error);

}  // namespace quillory
