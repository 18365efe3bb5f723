#pragma once

// The editor shell: everything in the main window around the canvas. For
// now it is the top bar (brand, the open file's name with its unsaved mark,
// the document's title) and the status bar (status text, revision, node
// and edge counts), both redrawn live from the store's change signal so a
// person can watch agents work, and the canvas in the workspace between
// them. The toolbar and inspector grow around it.

#include <string>

#include <QWidget>

#include "store/DocumentStore.h"

class QLabel;

namespace quillory {

class CanvasView;

// The file name the top bar shows: displayFileName of the path, followed by
// " •" while the document has unsaved changes.
std::string shellFileName(const std::optional<std::string>& filePath, bool dirty);

class EditorShell : public QWidget {
    Q_OBJECT

public:
    // `store` must outlive the shell.
    explicit EditorShell(DocumentStore& store, QWidget* parent = nullptr);

    QString fileNameText() const;
    QString documentTitleText() const;
    QString statusText() const;
    QString revisionText() const;
    QString nodeCountText() const;
    QString edgeCountText() const;
    // The canvas filling the workspace.
    CanvasView* canvas() const { return canvas_; }

private:
    void refresh();

    DocumentStore& store_;
    QLabel* fileName_ = nullptr;
    QLabel* documentTitle_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* revision_ = nullptr;
    QLabel* nodeCount_ = nullptr;
    QLabel* edgeCount_ = nullptr;
    CanvasView* canvas_ = nullptr;
};

}  // namespace quillory
