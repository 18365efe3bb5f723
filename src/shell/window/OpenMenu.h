#pragma once

// The Open button's menu: "Import…" for Mermaid and DOT files, and the
// recent files, newest first, kept in the per-user settings. The button
// itself still opens the file dialog; a small arrow at its corner, and a
// right click on it, show the menu.
//
// Every file the store shows under a path (opened, saved, saved as) goes to
// the front of the list; a recent file that cannot be opened leaves it.
// The list's rules are the pure ones of RecentFiles.

#include <optional>
#include <string>
#include <vector>

#include <QObject>

class QAbstractButton;
class QMenu;
class QSettings;
class QToolButton;
class QWidget;

namespace quillory {

class DocumentStore;
class HostServices;
class ShellFileCommands;

class OpenMenu : public QObject {
    Q_OBJECT

public:
    // All arguments must outlive the menu; `openButton` shows it.
    OpenMenu(DocumentStore& store, ShellFileCommands& files, HostServices& host, QSettings& settings,
             QAbstractButton* openButton, QWidget* parent);

    QMenu* menu() const { return menu_; }
    QToolButton* arrowButton() const { return arrow_; }
    std::vector<std::string> recentFiles() const;

    // "Import…": asks for a Mermaid or DOT file, reads and lays it out off
    // the GUI thread, and makes it the open document (a new one without a
    // path, as an agent's importDiagram makes it) once the discard question
    // allows; a syntax error goes to the status line with its line and column.
    void importFile();
    // Opens `path` from the list, through the open flow.
    void openRecent(const std::string& path);
    // At start, when the launch named no file: the newest recent file if it
    // still exists and nothing unsaved would be replaced. True when it opens one.
    bool reopenLast(bool launchNamedFile, bool unsavedWorkOffered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void remember(const std::string& path);
    void storeList(const std::vector<std::string>& recent);

    DocumentStore& store_;
    ShellFileCommands& files_;
    HostServices& host_;
    QSettings& settings_;
    QMenu* menu_ = nullptr;
    QToolButton* arrow_ = nullptr;
    std::optional<std::string> shownPath_;
};

}  // namespace quillory
