/*
 * Finds the editor executable, prepares its environment, starts it detached from the caller's
 * streams and session, and later collects its exit status. Starting does not wait for the editor
 * to be ready: the caller gets a process ID at once and has to poll.
 */
#include "EditorLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillory {

namespace fs = std::filesystem;

std::optional<fs::path> findEditorExecutable(const fs::path& self) {
    const fs::path folder = self.parent_path();
    // The installed neighbour is tried first. For a tool in /b/tools/quillory-mcp, two parents up
    // is /b, which makes the second candidate /b/src/main/quillory.
    const fs::path candidates[] = {
        folder / "quillory",
        folder.parent_path().parent_path() / "src" / "main" / "quillory",
    };
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.lexically_normal();
        }
    }
    return std::nullopt;
}

fs::path currentExecutable() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self;
}

std::vector<std::string> editorEnvironment(char** environment) {
    std::vector<std::string> result;
    bool hasDisplay = false;
    bool hasPlatform = false;
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto named = [&](std::string_view name) {
            return text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=';
        };
        // An empty value does not count as a display: in "DISPLAY=" the value would start at 8,
        // which is also the size, while "DISPLAY=:0" has size 10 and passes.
        if ((named("DISPLAY") || named("WAYLAND_DISPLAY")) && text.find('=') + 1 < text.size()) hasDisplay = true;
        if (named("QT_QPA_PLATFORM")) hasPlatform = true;
        result.emplace_back(text);
    }
    if (!hasDisplay && !hasPlatform) result.emplace_back("QT_QPA_PLATFORM=offscreen");
    return result;
}

LaunchResult spawnEditor(const fs::path& executable, const std::vector<std::string>& environment) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The caller's standard input carries protocol messages, so the editor must not inherit it and
    // read from it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Its own session: the editor is the person's window and outlives the
    // agent host that started it; a signal to the host's group spares it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::string program = executable.string();
    std::vector<char*> argv{program.data(), nullptr};
    // posix_spawn takes pointers to mutable characters, hence the copies. envp points into
    // envCopy, whose strings must stay unchanged until the call returns.
    std::vector<std::string> envCopy = environment;
    std::vector<char*> envp;
    envp.reserve(envCopy.size() + 1);
    for (std::string& entry : envCopy) envp.push_back(entry.data());
    envp.push_back(nullptr);

    LaunchResult result;
    const int status = ::posix_spawn(&result.pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno, and pid has no dependable
    // value after a failure, so it is reset to -1.
    if (status != 0) {
        result.pid = -1;
        result.error = std::string(std::strerror(status)) + " (os error " + std::to_string(status) + ")";
    }
    return result;
}

bool reapChild(pid_t pid) {
    bool ended = false;
    for (;;) {
        int status = 0;
        // Waiting for -1 collects any child, not just pid, and WNOHANG keeps the loop from
        // blocking. Only the call that collects pid returns true; a later one returns false, so
        // callers have to remember the result.
        const pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done <= 0) break;
        if (done == pid) ended = true;
    }
    return ended;
}

}  // namespace quillory
