#pragma once

// The arrange bar: a small toolbar group that floats at the top of the
// canvas while two or more nodes or a group are selected, with the six
// aligns, the two distributes, bring to front, send to back, group and
// ungroup. Its buttons run the shared actions, so they are enabled, and
// tell their shortcuts, as the menus do. It lies over the canvas and takes
// no room from it.

#include <QWidget>

#include "session/EditorSession.h"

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
    void place();
    void follow();

    CanvasView& canvas_;
    EditorSession& session_;
    Observers::Id observer_ = 0;
};

}  // namespace quillory
