/*
 * Turns clicks into a connector: what connectModeClick answers becomes either the chosen source or
 * a batch sent to the store. A click carries the generation it was made in, so finish, reached
 * from a thrown error or from the commit's watcher, can tell whether that mode is still the
 * current one.
 */
#include "canvas/tools/ConnectTool.h"

#include <exception>

#include <QFutureWatcher>

#include "canvas/gestures/NewConnector.h"
#include "store/FutureWatch.h"

namespace quillory {

namespace {

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ConnectTool::ConnectTool(DocumentStore& store, QObject* parent) : QObject(parent), store_(store) {}

void ConnectTool::modeChanged(bool on) {
    on_ = on;
    ++generation_;
    source_.reset();
}

QString ConnectTool::hint() const { return qText(connectModeHint(source_.has_value())); }

void ConnectTool::click(const Document& shown, Point point, const std::optional<std::string>& nodeId) {
    // Switching the mode does not clear this flag, so clicks in a mode entered again are ignored
    // too until the earlier commit has finished.
    if (committing_) return;
    const std::optional<DropTarget> clicked = connectClickTarget(shown, point, nodeId);
    if (!clicked) return;
    const std::uint64_t generation = generation_;
    ConnectModeStep step;
    try {
        step = connectModeClick(source_, *clicked);
    } catch (const std::exception& error) {
        finish(QString::fromStdString(error.what()), generation);
        return;
    }
    if (step.status) Q_EMIT statusReported(QString::fromStdString(*step.status));
    if (step.operations.empty()) {
        source_ = std::move(step.source);
        Q_EMIT hintChanged();
        return;
    }
    // The source stays chosen until the commit has finished.
    committing_ = true;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        finish(failureOf(watcher->future()), generation);
    });
    // Set after the signal is connected, so that a commit which finishes at once is still noticed.
    watcher->setFuture(store_.commit(std::move(step.operations)));
}

void ConnectTool::finish(std::optional<QString> failure, std::uint64_t generation) {
    committing_ = false;
    // A commit begun at generation 3 that finishes after the mode was left and entered again, at
    // 5, leaves the new source alone and does not end the mode; its failure is still reported.
    const bool current = generation == generation_ && on_;
    if (current) {
        source_.reset();
        Q_EMIT hintChanged();
    }
    if (failure) Q_EMIT editFailed(*failure);
    if (current) Q_EMIT completed();
}

}  // namespace quillory
