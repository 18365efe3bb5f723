#pragma once

// Starting the editor for an agent host that found none running.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillory {

inline constexpr std::chrono::milliseconds kEditorStartTimeout{15000};

// The editor executable that belongs with `self` (the running tool): in an
// installation it sits in the same folder; in a build tree the tool is in
// tools/quillory-mcp and the editor in src/main. Nothing when neither exists.
std::optional<std::filesystem::path> findEditorExecutable(const std::filesystem::path& self);

// The path of the running executable; empty when the system cannot say.
std::filesystem::path currentExecutable();

// The environment for the editor: this process's, plus Qt's offscreen
// platform when there is no display to show a window on and no platform
// was chosen.
std::vector<std::string> editorEnvironment(char** environment);

// Starts `executable` with no arguments in a session of its own, its
// standard output sent to this process's standard error so that it cannot
// mix with protocol messages. Returns the process ID, or the failure text.
struct LaunchResult {
    pid_t pid = -1;
    std::string error;
};
LaunchResult spawnEditor(const std::filesystem::path& executable, const std::vector<std::string>& environment);

// Collects the exit status of finished children so that none is left a
// zombie; returns true when `pid` has ended.
bool reapChild(pid_t pid);

}  // namespace quillory
