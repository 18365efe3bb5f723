#pragma once

// The state the host shares between the Desktop IPC server, its connection
// tasks and the two host commands of the request bridge: the editor's
// readiness flag and the table of requests that wait for the editor.
//
// Every member function may be called from any thread. The table's lock is
// held only for one look-up, insertion or removal, never while sending into
// a reply slot, emitting an event or waiting.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "desktop_ipc/DesktopIpcContext.h"
#include "desktop_ipc/HostNames.h"
#include "desktop_ipc/ReplySlot.h"
#include "document/Document.h"

namespace quillory {

class DesktopIpcState {
public:
    DesktopIpcState() = default;
    DesktopIpcState(const DesktopIpcState&) = delete;
    DesktopIpcState& operator=(const DesktopIpcState&) = delete;

    // Host command "desktop_ipc_ready": the editor's listeners are in place.
    // Never cleared; calling it again changes nothing. Result null.
    void desktopIpcReady();

    // Host command "complete_desktop_ipc_request": delivers `response` to
    // the connection waiting under `id`. Returns nothing on success (result
    // null), otherwise the refusal text: "No pending IPC request: {id}" or
    // "IPC requester disconnected".
    [[nodiscard]] std::optional<std::string> completeDesktopIpcRequest(const std::string& id, Json response);

    // Whether desktopIpcReady has been called.
    [[nodiscard]] bool isReady() const { return ready_.load(std::memory_order_seq_cst); }

    // Registers a request under `id` and returns the receiving end of its
    // new reply slot, or nothing when a request with that ID already waits
    // (the waiting one is not affected).
    [[nodiscard]] std::optional<ReplyReceiver> registerRequest(const std::string& id);

    // Removes the entry for `id` if it is the one `owner` was given by
    // registerRequest; an entry registered later under the same ID by
    // another connection is left alone.
    void withdraw(const std::string& id, const ReplyReceiver& owner);

    // Number of requests waiting for the editor.
    [[nodiscard]] std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, ReplySender> pending_;
    std::atomic<bool> ready_{false};
};

// Sends the request event {"id", "command"} to the editor through the
// context's event mechanism. Returns nothing when the event was handed
// over, or the mechanism's error text.
[[nodiscard]] std::optional<std::string> emitRequestEvent(const DesktopIpcContext& context, const std::string& id,
                                                          Json command);

}  // namespace quillory
