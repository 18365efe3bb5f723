#pragma once

// How the shell's commands learn how the store's work on them ended. No
// command waits on the store: each hands its future to onCommandFinished,
// and a failure of any of them reaches the person the same way, as the
// message on the status line.

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include <QFuture>
#include <QObject>

#include "store/DocumentStore.h"
#include "store/FutureWatch.h"

namespace quillory {

// The message of a failure: the exception's text, or "Unknown error".
std::string failureMessage(const std::exception_ptr& failure);

// Once `future` has finished, on `context`'s thread and only while it
// lives: on success runs `succeeded`; on failure puts the failure's message
// on `store`'s status line as a failure, worded by `wording` when one is
// given, and then runs `failed`. Any of the three may be empty.
template <typename T>
void onCommandFinished(DocumentStore& store, QFuture<T> future, QObject* context, std::function<void()> succeeded = {},
                       std::function<void()> failed = {}, std::function<std::string(const std::string&)> wording = {}) {
    onFinished(std::move(future), context,
               [&store, succeeded = std::move(succeeded), failed = std::move(failed),
                wording = std::move(wording)](QFuture<T> done) {
                   try {
                       done.waitForFinished();
                   } catch (...) {
                       const std::string message = failureMessage(std::current_exception());
                       store.setStatus(wording ? wording(message) : message, StatusKind::Failure);
                       if (failed) failed();
                       return;
                   }
                   if (succeeded) succeeded();
               });
}

}  // namespace quillory
