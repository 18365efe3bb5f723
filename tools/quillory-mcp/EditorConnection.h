#pragma once

// The real link to the editor: its discovery file, one connection per
// command, and, when allowed, a start of the editor when none answers.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "EditorLink.h"
#include "client/AgentClient.h"

namespace quillory {

struct EditorConnectionOptions {
    std::filesystem::path descriptorPath;
    // The editor to start when none is running; nothing: never start one.
    std::optional<std::filesystem::path> editorExecutable;
    std::chrono::milliseconds startTimeout{15000};
    std::chrono::milliseconds requestTimeout{120000};
};

class EditorConnection : public EditorLink {
public:
    explicit EditorConnection(EditorConnectionOptions options);

    // Sends the command. When the editor is not running (no discovery file,
    // or nothing listening where it points) and starting is allowed, starts
    // it, waits for its discovery file and sends the command once more.
    Json send(const Json& command) override;

private:
    // Starts the editor and waits until a discovery file names a running
    // copy (this one, or the copy it handed over to). Throws AgentClientError.
    void startEditor();

    EditorConnectionOptions options_;
    AgentClient client_;
    pid_t child_ = -1;
};

}  // namespace quillory
