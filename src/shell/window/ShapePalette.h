#pragma once

// The column left of the canvas: the connection tool, set apart, above one
// button per shape. It reports what the person clicks, or where a shape
// button was dragged to; the shell decides what follows.

#include <utility>
#include <vector>

#include <QPoint>
#include <QScrollArea>

#include "shell/model/ShellCommands.h"

class QAbstractButton;

namespace quillory {

class ShellToolButton;

class ShapePalette : public QScrollArea {
    Q_OBJECT

public:
    explicit ShapePalette(QWidget* parent = nullptr);

    // The connection tool's button shows the shell's connect mode.
    void setConnectionChecked(bool checked);

    QAbstractButton* connectionButton() const;
    QAbstractButton* shapeButton(NodeType type) const;

Q_SIGNALS:
    void connectionToolClicked();
    // `shape` is an entry of paletteShapes().
    void shapeChosen(const quillory::PaletteShape& shape);
    // A shape button was dragged and let go at `globalPoint`.
    void shapeDragged(const quillory::PaletteShape& shape, QPoint globalPoint);

private:
    ShellToolButton* connectionButton_ = nullptr;
    std::vector<std::pair<NodeType, ShellToolButton*>> shapeButtons_;
};

}  // namespace quillory
