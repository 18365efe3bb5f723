#pragma once

// Runs a callback on `context`'s thread when a future finishes, but only
// while `context` lives. A continuation attached with QFuture::then(context)
// must not outlive its context (Qt asserts on it), and a window or panel
// may well close while the store still works on its request.

#include <exception>
#include <optional>
#include <utility>

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

namespace quillory {

template <typename T, typename Callback>
void onFinished(QFuture<T> future, QObject* context, Callback callback) {
    QPointer<QObject> guard(context);
    future.then(QtFuture::Launch::Sync, [guard, callback = std::move(callback)](QFuture<T> finished) mutable {
        QObject* target = guard.data();
        if (!target) return;
        // Finished on the context's own thread, as the store's work is: at
        // once, so the callback's effects are there with the result.
        if (QThread::currentThread() == target->thread()) {
            callback(std::move(finished));
            return;
        }
        // A posted call is dropped if the context goes first.
        QMetaObject::invokeMethod(
            target, [callback = std::move(callback), finished]() mutable { callback(std::move(finished)); });
    });
}

// The message of a finished future's failure; nothing when it succeeded.
template <typename T>
std::optional<QString> failureOf(QFuture<T> future) {
    try {
        future.waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

}  // namespace quillory
