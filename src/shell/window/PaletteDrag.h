#pragma once

// Dragging a shape button of the palette: once the pointer pressed on it
// has moved further than the platform's drag distance, the press is a drag
// (the pointer shows a copy and a faint picture of the button follows it)
// and the release reports where it was let go,
// instead of a click. A press that does not move stays a click. The button
// keeps the pointer while it is held, so the drag needs nothing of the
// platform's drag and drop.

#include <memory>
#include <optional>

#include <QObject>
#include <QPoint>

class QAbstractButton;
class QLabel;

namespace quillory {

class PaletteDrag : public QObject {
    Q_OBJECT

public:
    explicit PaletteDrag(QAbstractButton& button);
    ~PaletteDrag() override;

    bool dragging() const { return dragging_; }
    // The picture following the pointer while dragging, or null.
    QLabel* ghost() const { return ghost_.get(); }

Q_SIGNALS:
    // The drag was let go at `globalPoint`, on the screen.
    void released(QPoint globalPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endDrag();
    void moveGhost(QPoint globalPoint);

    QAbstractButton& button_;
    std::optional<QPoint> pressedAt_;
    bool dragging_ = false;
    // A window of its own, above every other.
    std::unique_ptr<QLabel> ghost_;
};

}  // namespace quillory
