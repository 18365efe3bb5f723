#pragma once

// A list of callbacks told of a change, each registered under an id it is
// removed by. Qt-free, so the session's models are tested without a display.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quillory {

class Observers {
public:
    using Id = std::uint64_t;

    // Registers `observer`; it is called on every notify() until removed.
    Id add(std::function<void()> observer) {
        observers_.emplace_back(++lastId_, std::move(observer));
        return lastId_;
    }
    void remove(Id id) {
        std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
    }
    // Calls every observer registered now, in the order they were added. One
    // added or removed by an observer meanwhile takes effect from the next
    // notify().
    void notify() const {
        const auto observers = observers_;
        for (const auto& [id, observer] : observers) observer();
    }

private:
    std::vector<std::pair<Id, std::function<void()>>> observers_;
    Id lastId_ = 0;
};

}  // namespace quillory
