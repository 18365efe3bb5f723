#pragma once

// Dragging a shape button of the palette: once the pointer pressed on it
// has moved further than the platform's drag distance, the press is a drag
// (the pointer shows a copy) and the release reports where it was let go,
// instead of a click. A press that does not move stays a click. The button
// keeps the pointer while it is held, so the drag needs nothing of the
// platform's drag and drop.

#include <optional>

#include <QObject>
#include <QPoint>

class QAbstractButton;

namespace quillory {

class PaletteDrag : public QObject {
    Q_OBJECT

public:
    explicit PaletteDrag(QAbstractButton& button);
    ~PaletteDrag() override;

    bool dragging() const { return dragging_; }

Q_SIGNALS:
    // The drag was let go at `globalPoint`, on the screen.
    void released(QPoint globalPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endDrag();

    QAbstractButton& button_;
    std::optional<QPoint> pressedAt_;
    bool dragging_ = false;
};

}  // namespace quillory
