/*
 * Keeps the Open button's popup and the recent list behind it. The list lives only in the
 * settings: each change reads it, passes it through the RecentFiles functions and writes it back,
 * and rebuild makes the entries afresh whenever the menu is about to show. Opening goes through
 * ShellFileCommands, while an import is read on a pool thread and comes back to the GUI thread
 * before it touches the store. The store's path changes feed the list, so the opening code need
 * not report to it.
 */
#include "shell/window/OpenMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <QToolButton>

#include "document/FileNames.h"
#include "host_seams/HostServices.h"
#include "interchange/DiagramText.h"
#include "shell/model/RecentFiles.h"
#include "shell/window/CommandOutcome.h"
#include "shell/window/ShellFileCommands.h"
#include "store/DocumentStore.h"

namespace quillory {

namespace {

// Side of the square arrow in pixels; on a button 40 wide and 30 high it sits at (26, 16), flush
// with the lower right corner.
constexpr int kArrowSize = 14;

QString settingsKey() { return QString::fromUtf8(kRecentFilesKey); }

// A diagram-as-code file read and laid out, or why it could not be.
struct ImportedFile {
    // Set on success, with `failure` left empty; otherwise it is empty and `failure` holds the
    // whole status message.
    std::optional<Document> document;
    std::string failure;
};

// Runs on a pool thread, so it uses just the host and the path and turns standard exceptions into
// text for the GUI thread to show. The format comes from the path alone, so an unknown ending is
// refused before the file is read.
ImportedFile readImport(HostServices& host, const std::string& path) {
    const std::optional<DiagramFormat> format = diagramFormatOfPath(path);
    if (!format) return {std::nullopt, "Could not import " + path + ": not a .mmd or .dot file"};
    try {
        const std::string text = host.readDiagramFile(path);
        return {importDiagram(*format, text, {.title = baseFileName(std::optional<std::string_view>(path))}), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, "Could not import " + path + ": " + error.what()};
    }
}

}  // namespace

OpenMenu::OpenMenu(DocumentStore& store, ShellFileCommands& files, HostServices& host, QSettings& settings,
                   QAbstractButton* openButton, QWidget* parent)
    : QObject(parent), store_(store), files_(files), host_(host), settings_(settings) {
    menu_ = new QMenu(parent);
    menu_->setObjectName(QStringLiteral("openMenu"));
    connect(menu_, &QMenu::aboutToShow, this, [this] { rebuild(); });
    // Fills the menu once now, so its actions exist before it is first shown.
    rebuild();

    const auto showMenu = [this, openButton] {
        // The point (0, height) is the button's lower left corner, so the menu opens right under
        // it.
        menu_->popup(openButton->mapToGlobal(QPoint(0, openButton->height())));
    };
    arrow_ = new QToolButton(openButton);
    arrow_->setObjectName(QStringLiteral("openMenuButton"));
    arrow_->setText(QStringLiteral("\u25be"));
    arrow_->setAccessibleName(QStringLiteral("Open menu"));
    arrow_->setToolTip(QStringLiteral("Import and recent files"));
    arrow_->setAutoRaise(true);
    arrow_->setFixedSize(kArrowSize, kArrowSize);
    arrow_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; font-size: 10px; }"));
    arrow_->move(openButton->width() - kArrowSize, openButton->height() - kArrowSize);
    openButton->installEventFilter(this);
    connect(arrow_, &QToolButton::clicked, this, showMenu);
    openButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(openButton, &QWidget::customContextMenuRequested, this, showMenu);

    // Taken before the connection is made, so a path the store already has does not count as a
    // change and is not remembered again.
    shownPath_ = store_.filePath();
    connect(&store_, &DocumentStore::stateChanged, this, [this] {
        // Other state changes stop here and write no settings. Losing the path is noted too, so
        // opening the same file afterwards counts as a change and moves it to the front.
        if (store_.filePath() == shownPath_) return;
        shownPath_ = store_.filePath();
        if (shownPath_) remember(*shownPath_);
    });
}

bool OpenMenu::eventFilter(QObject* watched, QEvent* event) {
    // The arrow stays in the button's corner as the narrow layout resizes it.
    if (event->type() == QEvent::Resize) {
        // The cast holds because the filter is installed on the Open button alone, which is a
        // widget.
        const auto* button = static_cast<QWidget*>(watched);
        arrow_->move(button->width() - kArrowSize, button->height() - kArrowSize);
    }
    return QObject::eventFilter(watched, event);
}

std::vector<std::string> OpenMenu::recentFiles() const {
    std::vector<std::string> recent;
    // A missing settings key reads as an empty list.
    for (const QString& path : settings_.value(settingsKey()).toStringList()) recent.push_back(path.toStdString());
    return recent;
}

void OpenMenu::storeList(const std::vector<std::string>& recent) {
    QStringList list;
    for (const std::string& path : recent) list.append(QString::fromStdString(path));
    settings_.setValue(settingsKey(), list);
}

void OpenMenu::remember(const std::string& path) { storeList(withRecentFile(recentFiles(), path)); }

void OpenMenu::rebuild() {
    // Deletes the old actions together with their connections, so repeated rebuilds do not pile up
    // handlers.
    menu_->clear();
    QAction* import = menu_->addAction(QStringLiteral("Import\u2026"));
    import->setObjectName(QStringLiteral("actionImport"));
    import->setToolTip(QStringLiteral("Import a Mermaid or DOT file"));
    connect(import, &QAction::triggered, this, [this] { importFile(); });
    menu_->addSeparator();
    const std::vector<std::string> recent = recentFiles();
    if (recent.empty()) {
        QAction* none = menu_->addAction(QStringLiteral("No recent files"));
        none->setObjectName(QStringLiteral("noRecentFiles"));
        none->setEnabled(false);
        // With nothing to list, the clear entry is left out as well.
        return;
    }
    for (std::size_t index = 0; index < recent.size(); ++index) {
        // Copied for the lambda, since `recent` is gone by the time an entry is triggered.
        const std::string path = recent[index];
        QAction* entry = menu_->addAction(QString::fromStdString(recentFileEntry(index, path)));
        // Names count from 1: index 0 becomes recentFile1.
        entry->setObjectName(QStringLiteral("recentFile%1").arg(index + 1));
        entry->setToolTip(QString::fromStdString(path));
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    menu_->addSeparator();
    QAction* clear = menu_->addAction(QStringLiteral("Clear recent files"));
    clear->setObjectName(QStringLiteral("clearRecentFiles"));
    // Only the settings change here; the entries follow at the next showing.
    connect(clear, &QAction::triggered, this, [this] { storeList({}); });
}

void OpenMenu::openRecent(const std::string& path) {
    // Checked when the entry is chosen, because the file may have vanished since the menu was
    // built.
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        storeList(withoutRecentFile(recentFiles(), path));
        store_.setStatus("Could not open " + path + ": the file no longer exists");
        return;
    }
    files_.openFlow(path, false);
}

bool OpenMenu::reopenLast(bool launchNamedFile, bool unsavedWorkOffered) {
    // A dirty store counts as unsaved work whatever the caller passed. The file test is handed in
    // as a function and takes regular files only, so a folder of the same name does not pass.
    const std::optional<std::string> path = documentToReopen(
        launchNamedFile, unsavedWorkOffered || store_.dirty(), recentFiles(),
        [](const std::string& candidate) { return QFileInfo(QString::fromStdString(candidate)).isFile(); });
    if (!path) return false;
    files_.openFlow(*path, false);
    return true;
}

void OpenMenu::importFile() {
    std::optional<std::string> path;
    try {
        path = host_.chooseImportFile();
    } catch (...) {
        store_.setStatus(failureMessage(std::current_exception()));
        return;
    }
    // No path means no file was chosen, so the status stays as it is.
    if (!path) return;
    // The menu may be destroyed while the worker reads, so the job holds a guarded pointer. The
    // host is held by plain pointer and must outlive the job.
    QPointer<OpenMenu> self(this);
    HostServices* host = &host_;
    QThreadPool::globalInstance()->start([self, host, path = *path] {
        ImportedFile imported = readImport(*host, path);
        // Queued to the application object, so the lambda runs on the GUI thread, where checking
        // `self` and using the store belong.
        QMetaObject::invokeMethod(
            qApp,
            [self, path, imported = std::move(imported)] {
                if (!self) return;
                if (!imported.document) {
                    self->store_.setStatus(imported.failure);
                    return;
                }
                // The question comes right before the document is replaced,
                // so work done while the file was read is asked about too.
                self->files_.whenDiscardable([self, path, document = *imported.document] {
                    // Checked again, because the menu may have gone while the discard question was
                    // open.
                    if (!self) return;
                    self->store_.load(document);
                    self->store_.setStatus("Imported " + path);
                    // Sent last, after the load and the status message.
                    Q_EMIT self->files_.documentReplaced();
                });
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quillory
