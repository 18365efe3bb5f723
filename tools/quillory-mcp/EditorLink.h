#pragma once

// What the MCP server needs from the editor: one command in, one response
// envelope out. The real link reaches the running editor (starting it when
// allowed); tests put a stand-in here to isolate the server.

#include "document/Document.h"

namespace quillory {

class EditorLink {
public:
    virtual ~EditorLink() = default;

    // Sends one agent command and returns the editor's response envelope.
    // Throws AgentClientError when no answer can be had.
    virtual Json send(const Json& command) = 0;
};

}  // namespace quillory
