#pragma once

// The names through which the host half and the editor half meet: host
// commands, which the editor calls by name, and host events, which the host
// sends to the editor. Both halves spell them from here.

#include <array>
#include <string_view>

namespace quillory {

// File services.
inline constexpr char kChooseOpenFileCommand[] = "choose_open_file";
inline constexpr char kChooseSaveFileCommand[] = "choose_save_file";
inline constexpr char kReadDiagramFileCommand[] = "read_diagram_file";
inline constexpr char kSaveTextFileCommand[] = "save_text_file";
inline constexpr char kSaveBinaryFileCommand[] = "save_binary_file";
inline constexpr char kFileInfoCommand[] = "file_info";
inline constexpr char kGetInitialPathCommand[] = "get_initial_path";

// The seven file-service commands, for registering them with the host.
inline constexpr std::array<std::string_view, 7> kFileHostCommandNames{
    kChooseOpenFileCommand, kChooseSaveFileCommand, kReadDiagramFileCommand, kSaveTextFileCommand,
    kSaveBinaryFileCommand, kFileInfoCommand,       kGetInitialPathCommand};

// The agent channel's request bridge.
inline constexpr char kDesktopIpcReadyCommand[] = "desktop_ipc_ready";
inline constexpr char kCompleteDesktopIpcRequestCommand[] = "complete_desktop_ipc_request";

// Host events.
inline constexpr char kIpcRequestEvent[] = "quillory://ipc-request";
inline constexpr char kOpenPathEvent[] = "quillory://open-path";

}  // namespace quillory
