#include "agent/HostCommands.h"

#include <exception>
#include <utility>

namespace quillory {

void HostCommands::add(std::string name, HostCommand command) { commands_[std::move(name)] = std::move(command); }

bool HostCommands::contains(std::string_view name) const { return commands_.find(name) != commands_.end(); }

Json HostCommands::invoke(std::string_view name, const Json& arguments) const {
    const auto found = commands_.find(name);
    if (found == commands_.end()) throw HostError("Unknown host command: " + std::string(name));
    try {
        return found->second(arguments);
    } catch (const HostError&) {
        throw;
    } catch (const std::exception& error) {
        // A host command fails with a text and nothing else, whatever it threw.
        throw HostError(error.what());
    }
}

}  // namespace quillory
