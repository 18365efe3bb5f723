#pragma once

// What the Desktop IPC server needs from the application it runs in: the
// application identifier (which picks the discovery file's folder) and the
// application's event mechanism (how a request reaches the editor).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/Document.h"

namespace quillory {

// Hands one host event to the editor. Called from the server's worker
// threads, never from the GUI thread; it must not wait for the editor to
// handle the event (a Qt application posts it onto its GUI thread).
// Returns nothing when the event was handed over, or the mechanism's error
// text when it could not be. An exception thrown by the callback counts as
// a refusal with its what() text.
using HostEventEmitter = std::function<std::optional<std::string>(std::string_view eventName, const Json& payload)>;

struct DesktopIpcContext {
    // "com.quillory.desktop"; an identifier ending in ".dev" selects the
    // development channel.
    std::string appIdentifier;
    HostEventEmitter emitEvent;
};

}  // namespace quillory
