#pragma once

// The shell tests' common ground: the real file services with scripted
// dialogs and a gate on writes, and the whole shell on a real store in an
// offscreen window with its settings in a temporary folder.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "canvas/view/CanvasView.h"
#include "document/DocumentFile.h"
#include "files/DesktopHostServices.h"
#include "shell/look/SystemColorScheme.h"
#include "shell/window/EditorShell.h"
#include "store/DocumentStore.h"

namespace quillory::shell_testing {

// The real file services with the two file dialogs scripted: each call is
// recorded and answered with the path the test put up.
class ScriptedHost : public DesktopHostServices {
public:
    std::optional<std::string> chooseOpenFile() override {
        ++openDialogs;
        return nextOpen;
    }
    std::optional<std::string> chooseImportFile() override {
        ++importDialogs;
        return nextImport;
    }
    std::optional<std::string> chooseSaveFile(const std::string& suggestedName, const std::string& extension) override {
        saveDialogs.push_back({suggestedName, extension});
        // The person's keys still reach the window while the dialog is up.
        if (whileSaveDialogOpen) whileSaveDialogOpen();
        return nextSave;
    }

    // With a gate set, every diagram write waits after writing the file,
    // before the store may record it, until the test opens the gate.
    void saveTextFile(const std::string& target, std::string_view content) override {
        DesktopHostServices::saveTextFile(target, content);
        if (!gated) return;
        std::unique_lock lock(gateMutex);
        written = true;
        gateChanged.notify_all();
        gateChanged.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        written = false;
        released = false;
    }
    bool hasWritten() {
        std::lock_guard lock(gateMutex);
        return written;
    }
    void release() {
        std::lock_guard lock(gateMutex);
        released = true;
        gateChanged.notify_all();
    }

    std::atomic<bool> gated = false;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool written = false;
    bool released = false;

    int openDialogs = 0;
    std::optional<std::string> nextOpen;
    int importDialogs = 0;
    std::optional<std::string> nextImport;
    std::vector<SaveDialogRequest> saveDialogs;
    std::optional<std::string> nextSave;
    std::function<void()> whileSaveDialogOpen;
};

inline Json addNodeJson(const std::string& id) {
    return Json{{"type", "addNode"}, {"node", {{"id", id}, {"label", id}}}};
}

class EditorShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        shell_.resize(1440, 900);
        shell_.show();
        shell_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell_));
    }

    std::string path(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }
    QString shown(const char* objectName) const {
        const auto* label = shell_.findChild<QLabel*>(QString::fromUtf8(objectName));
        return label ? label->text() : QStringLiteral("(missing)");
    }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store_.busy(); }, 10000));
        QCoreApplication::processEvents();
    }
    // Waits for a queued task, which must succeed.
    template <typename T>
    void finish(QFuture<T> future) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        try {
            future.waitForFinished();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the task failed: " << error.what();
        }
        QCoreApplication::processEvents();
    }
    // Answers every discard question with `button`, recording its text.
    void answerQuestions(QMessageBox::StandardButton button) {
        auto* timer = new QTimer(&shell_);
        QObject::connect(timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            asked_.push_back(box->text());
            box->button(button)->click();
        });
        timer->start(5);
    }
    void writeFile(const std::string& target, const Document& document) {
        std::ofstream(target) << writeDocumentFile(document);
    }
    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 2000));
        QTest::keyClick(target, key, modifiers);
    }

    QTemporaryDir folder_;
    ScriptedHost host_;
    QSettings settings_{folder_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    FixedColorScheme system_{ResolvedTheme::Light};
    DocumentStore store_{host_};
    EditorSession session_;
    EditorShell shell_{store_, session_, host_, settings_, system_};
    std::vector<QString> asked_;
};

// Clicks on the canvas as the window sends them, at canvas points.
inline void clickCanvas(CanvasView& canvas, QPointF scenePoint) {
    const QPoint point = canvas.mapFromScene(scenePoint);
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, point);
}

// Mouse events on the canvas at canvas points, with the buttons held.
inline void sendCanvasMouse(CanvasView& canvas, QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons) {
    const QPointF point = canvas.mapFromScene(scenePoint);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, canvas.viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas.viewport(), &event);
}

inline void dragOnCanvas(CanvasView& canvas, QPointF from, QPointF to) {
    sendCanvasMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
        sendCanvasMouse(canvas, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    }
    sendCanvasMouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

}  // namespace quillory::shell_testing
