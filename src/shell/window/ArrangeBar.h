#pragma once

// The arrange bar: a small toolbar group that floats at the top of the
// canvas while two or more nodes or a group are selected, with the six
// aligns, the two distributes, bring to front, send to back, group and
// ungroup. Its buttons run the shared actions, so they are enabled, and
// tell their shortcuts, as the menus do. It lies over the canvas and takes
// no room from it; on a canvas too narrow for it, its last groups move into
// a "More" menu button (ArrangeBarFit).

#include <vector>

#include <QWidget>

#include "session/EditorSession.h"

class QAction;
class QMenu;
class QToolButton;

namespace quillory {

class CanvasView;
class EditCommandActions;

class ArrangeBar : public QWidget {
    Q_OBJECT

public:
    // Every argument must outlive the bar; the canvas becomes its parent.
    ArrangeBar(CanvasView& canvas, EditorSession& session, EditCommandActions& actions);
    ~ArrangeBar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // One button of the bar, with the gap in front of its group.
    struct Entry {
        QAction* action = nullptr;
        QToolButton* button = nullptr;
        QWidget* gap = nullptr;
    };

    void place();
    void follow();
    // Shows as many groups as the canvas has room for, the rest in "More".
    void fit();

    CanvasView& canvas_;
    EditorSession& session_;
    QWidget* viewport_ = nullptr;
    std::vector<Entry> entries_;
    QWidget* moreGap_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* moreMenu_ = nullptr;
    Observers::Id observer_ = 0;
};

}  // namespace quillory
