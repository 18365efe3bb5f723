/*
 * Translates a captured exception into the code, message and optional details an agent receives,
 * by rethrowing it and letting the first matching handler choose. It holds no state, and
 * commandFailureEnvelope wraps the result for one request.
 */
#include "agent/AgentErrorMapping.h"

#include <utility>

#include "agent/AgentCommandValidation.h"
#include "desktop_ipc/ResponseEnvelope.h"
#include "document/HostError.h"
#include "document/JsonReader.h"
#include "document/Validation.h"
#include "operations/OperationError.h"
#include "store/UnsavedChanges.h"

namespace quillory {
namespace {

// Keeps the code of a failure from being empty when an error has no name.
std::string orDesktopError(std::string_view name) {
    return name.empty() ? std::string(kDesktopErrorCode) : std::string(name);
}

}  // namespace

// Handlers are tried from top to bottom, so the std::exception one has to stay below the specific
// types derived from it, or they would all be reported as "Error". The pointer must not be null,
// as rethrowing a null one is undefined.
MappedError mapAgentError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationError& failure) {
        Json details = Json::object();
        if (failure.operationIndex()) details["operationIndex"] = *failure.operationIndex();
        if (failure.details()) details["details"] = *failure.details();
        // Catching by reference keeps the dynamic type, so the located variant can be recognised
        // here without a handler of its own.
        if (const auto* located = dynamic_cast<const LocatedOperationError*>(&failure)) {
            details["path"] = located->path();
        }
        // An operation error carries a details object even when nothing was put in it; the other
        // kinds carry none.
        return {failure.code(), failure.message(), std::move(details)};
    } catch (const CommandValidationError& failure) {
        return {orDesktopError(failure.name()), failure.message(), std::nullopt};
    } catch (const DiagramValidationError& failure) {
        return {orDesktopError(failure.name()), failure.message(), std::nullopt};
    } catch (const JsonParseError& failure) {
        return {std::string(kJsonParseErrorName), failure.what(), std::nullopt};
    } catch (const UnsavedChangesError& failure) {
        return {std::string(kUnsavedChangesCode), failure.what(), std::nullopt};
    } catch (const HostError& failure) {
        return {std::string(kDesktopErrorCode), failure.what(), std::nullopt};
    } catch (const std::exception& failure) {
        return {std::string(kPlainErrorName), failure.what(), std::nullopt};
    } catch (...) {
        return {std::string(kDesktopErrorCode), "Unknown error", std::nullopt};
    }
}

Json commandFailureEnvelope(std::string_view id, const MappedError& error) {
    return failureEnvelope(id, error.code, error.message, error.details);
}

}  // namespace quillory
