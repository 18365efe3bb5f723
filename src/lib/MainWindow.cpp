/*
 * Gives the top-level window its starting title and sizes, and lets a replaceable callback veto
 * each close.
 */
#include "lib/MainWindow.h"

#include <utility>

#include <QCloseEvent>

#include "document/AppIdentity.h"

namespace quillory {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromUtf8(kProductName));
    resize(kWindowWidth, kWindowHeight);
    setMinimumSize(kWindowMinimumWidth, kWindowMinimumHeight);
}

void MainWindow::setCloseRequestHandler(std::function<bool()> handler) { closeRequestHandler_ = std::move(handler); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // A handler may refuse now and call close() later, as Editor does after saving; that asks it
    // again.
    if (closeRequestHandler_ && !closeRequestHandler_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace quillory
