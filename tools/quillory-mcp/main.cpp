// quillory-mcp: a Model Context Protocol server over standard input and
// output that gives an agent host the editor's agent commands as tools.
// Messages are JSON-RPC 2.0, one per line; standard output carries nothing
// else, logs go to standard error.
//
//   quillory-mcp [--no-launch] [--editor PATH] [--app-id ID]
//
// When no editor is running, the first tool call starts the `quillory`
// executable installed next to this one (offscreen when there is no
// display), unless --no-launch is given.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "EditorConnection.h"
#include "EditorLauncher.h"
#include "McpLineFramer.h"
#include "McpSession.h"
#include "document/AppIdentity.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quillory-mcp [--no-launch] [--editor PATH] [--app-id ID]\n"
    "A Model Context Protocol server (JSON-RPC over standard input and output) for the Quillory editor.\n"
    "  --no-launch    never start the editor; tools fail while it is not running\n"
    "  --editor PATH  the editor executable to start (default: quillory next to this program)\n"
    "  --app-id ID    application identifier; one ending in \".dev\" selects the development build\n";

int usageError(const std::string& message) {
    std::cerr << "quillory-mcp: " << message << '\n' << kUsage;
    return 2;
}

bool writeMessage(const quillory::Json& message) {
    const std::string line = quillory::encodeMcpLine(message);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quillory;
    // A client that goes away must not kill the server in the middle of a write.
    ::signal(SIGPIPE, SIG_IGN);

    bool launch = true;
    std::optional<std::filesystem::path> editor;
    std::string appId = kAppIdentifier;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (argument == "--no-launch") {
            launch = false;
        } else if (argument == "--editor") {
            const auto path = value();
            if (!path) return usageError("--editor needs a path");
            editor = *path;
        } else if (argument == "--app-id") {
            const auto id = value();
            if (!id) return usageError("--app-id needs an identifier");
            appId = *id;
        } else if (argument == "--help" || argument == "-h") {
            std::cerr << kUsage;
            return 0;
        } else if (argument == "--version") {
            std::cerr << "quillory-mcp " << kAppVersion << '\n';
            return 0;
        } else {
            return usageError("unknown argument: " + std::string(argument));
        }
    }

    EditorConnectionOptions options;
    options.descriptorPath = desktopDescriptorPath(appId);
    if (launch) {
        options.editorExecutable = editor ? editor : findEditorExecutable(currentExecutable());
        if (!options.editorExecutable) {
            std::cerr << "quillory-mcp: no quillory executable found next to this program; "
                         "the editor will not be started\n";
        }
    }
    EditorConnection connection(std::move(options));
    McpSession session(connection, kAppVersion);

    McpLineFramer framer(kMaxMessageBytes);
    std::vector<McpLine> lines;
    std::vector<char> buffer(64 * 1024);
    const auto answer = [&](const McpLine& line) {
        if (line.tooLong) return writeMessage(McpSession::tooLarge());
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) return true;
        if (const auto reply = session.handle(line.text)) return writeMessage(*reply);
        return true;
    };
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        lines.clear();
        framer.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), lines);
        for (const McpLine& line : lines) {
            if (!answer(line)) return 0;
        }
    }
    if (const auto last = framer.finish()) answer(*last);
    return 0;
}
