/*
 * Builds a fixed-width column of buttons that scrolls vertically and turns clicks and drags on
 * them into signals. The constructor makes the whole column in the order of paletteShapes() and
 * records each shape's type with its button, which is what shapeButton() searches. The palette
 * carries out no command itself: the connect mode comes back to it through setConnectionChecked().
 */
#include "shell/window/ShapePalette.h"

#include <QVBoxLayout>

#include "shell/look/ShellWidgets.h"
#include "shell/window/PaletteDrag.h"

namespace quillory {
namespace {

constexpr int kPaletteWidth = 56;

// A type without a case of its own gets the rectangle, so a new NodeType still has an icon until
// it is given one here.
InterfaceIcon shapeIcon(NodeType type) {
    switch (type) {
        case NodeType::Ellipse: return InterfaceIcon::Ellipse;
        case NodeType::Diamond: return InterfaceIcon::Diamond;
        case NodeType::Database: return InterfaceIcon::Database;
        case NodeType::Client: return InterfaceIcon::Client;
        case NodeType::Server: return InterfaceIcon::Server;
        case NodeType::Cloud: return InterfaceIcon::Cloud;
        case NodeType::Note: return InterfaceIcon::Note;
        default: return InterfaceIcon::Rectangle;
    }
}

}  // namespace

ShapePalette::ShapePalette(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("shapePalette"));
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(kPaletteWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    auto* column = new SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::RightEdge, this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(7, 8, 8, 8);
    layout->setSpacing(2);

    connectionButton_ = new ShellToolButton(ShellToolButton::Kind::Palette, InterfaceIcon::Connection,
                                            QStringLiteral("Connection"), column);
    connectionButton_->setObjectName(QStringLiteral("Connection"));
    connectionButton_->setCheckable(true);
    connect(connectionButton_, &QAbstractButton::clicked, this, [this] { Q_EMIT connectionToolClicked(); });
    // The connection tool stands apart from the shapes below it.
    connectionButton_->setSeparatedBelow(true);
    layout->addWidget(connectionButton_);
    // The spacer is 7 - 2 = 5 px and the layout adds its own 2 px between the two buttons, so the
    // gap comes to 7 px.
    layout->addSpacing(7 - layout->spacing());

    for (const PaletteShape& shape : paletteShapes()) {
        auto* button =
            new ShellToolButton(ShellToolButton::Kind::Palette, shapeIcon(shape.type), shellText(shape.label), column);
        button->setObjectName(shellText(shape.label));
        // Both lambdas keep a reference to the entry, so the list behind paletteShapes() has to
        // outlive the palette.
        connect(button, &QAbstractButton::clicked, this, [this, &shape] { Q_EMIT shapeChosen(shape); });
        connect(new PaletteDrag(*button), &PaletteDrag::released, this,
                [this, &shape](QPoint globalPoint) { Q_EMIT shapeDragged(shape, globalPoint); });
        shapeButtons_.emplace_back(shape.type, button);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // The scroll area takes ownership of the column; Qt wants the column's layout in place before
    // this call.
    setWidget(column);
}

// setChecked does not emit clicked, so showing the mode here does not come back as
// connectionToolClicked.
void ShapePalette::setConnectionChecked(bool checked) { connectionButton_->setChecked(checked); }

QAbstractButton* ShapePalette::connectionButton() const { return connectionButton_; }

// Null when the palette has no button for `type`.
QAbstractButton* ShapePalette::shapeButton(NodeType type) const {
    for (const auto& [candidate, button] : shapeButtons_) {
        if (candidate == type) return button;
    }
    return nullptr;
}

}  // namespace quillory
