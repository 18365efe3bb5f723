/*
 * Matches a connection's request with the editor's later answer through a table from request ID to
 * the sending half of a reply slot. registerRequest stores that half and returns the other; the
 * entry leaves through completeDesktopIpcRequest, which sends the answer, or through withdraw,
 * which drops it. emitRequestEvent does not touch the table, so its caller registers first and
 * withdraws if an error text comes back.
 */
#include "desktop_ipc/DesktopIpcState.h"

#include <exception>
#include <utility>

namespace quillory {

void DesktopIpcState::desktopIpcReady() { ready_.store(true, std::memory_order_seq_cst); }

std::optional<ReplyReceiver> DesktopIpcState::registerRequest(const std::string& id) {
    auto [sender, receiver] = makeReplySlot();
    {
        std::lock_guard lock(mutex_);
        if (pending_.contains(id)) return std::nullopt;
        pending_.emplace(id, std::move(sender));
    }
    // A structured binding is not moved implicitly on return, and a receiver cannot be copied, so
    // the move must be written out.
    return std::move(receiver);
}

void DesktopIpcState::withdraw(const std::string& id, const ReplyReceiver& owner) {
    std::unordered_map<std::string, ReplySender>::node_type removed;
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        if (it != pending_.end() && it->second.pairsWith(owner)) removed = pending_.extract(it);
    }
    // `removed` drops its sender here, after the lock is released.
}

std::optional<std::string> DesktopIpcState::completeDesktopIpcRequest(const std::string& id, Json response) {
    std::unordered_map<std::string, ReplySender>::node_type entry;
    {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        // Taking the entry out under the lock lets just one of two racing completions win; the
        // other finds nothing and is refused.
        if (it != pending_.end()) entry = pending_.extract(it);
    }
    if (entry.empty()) return "No pending IPC request: " + id;
    if (!entry.mapped().send(std::move(response))) return std::string("IPC requester disconnected");
    return std::nullopt;
}

std::size_t DesktopIpcState::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::optional<std::string> emitRequestEvent(const DesktopIpcContext& context, const std::string& id, Json command) {
    if (!context.emitEvent) return std::string("No event mechanism is available");
    Json payload = Json::object();
    payload["id"] = id;
    payload["command"] = std::move(command);
    // A throw becomes a text too, so that handleRequestLine still reaches its withdraw call and
    // the ID does not stay registered.
    try {
        auto refusal = context.emitEvent(kIpcRequestEvent, payload);
        // An error text must say something; an empty one gets a generic text.
        if (refusal && refusal->empty()) return std::string("The request event could not be sent");
        return refusal;
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("The request event could not be sent");
    }
}

}  // namespace quillory
