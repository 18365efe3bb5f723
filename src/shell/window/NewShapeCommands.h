#pragma once

// The person's ways of making a node: a palette shape clicked (it lands in
// the first clear place from the middle of the view), a palette button
// dragged onto the canvas (it lands where it is let go), and a connector
// let go on empty canvas (the shape picked from the popup there, with the
// connector to it). Each is one batch through the store; once it has
// landed the new node is selected with its label editor open.

#include <string>

#include <QObject>

#include "canvas/gestures/NewConnector.h"
#include "document/Document.h"
#include "session/EditorSession.h"
#include "shell/model/ShellCommands.h"
#include "store/DocumentStore.h"

namespace quillory {

class CanvasView;
class QuickConnectMenu;
class ShapePalette;

class NewShapeCommands : public QObject {
    Q_OBJECT

public:
    // Wired to the palette's clicks and drags and the canvas's connectors
    // let go on empty canvas. All arguments must outlive the commands;
    // `window` parents the popup and owns the commands.
    NewShapeCommands(DocumentStore& store, EditorSession& session, CanvasView& canvas, ShapePalette& palette,
                     QWidget* window);

    // In the first clear place from the middle of the view.
    void addShape(const PaletteShape& shape);
    // Centred on `centre`.
    void addShapeAt(const PaletteShape& shape, Point centre);
    // The shape chosen where a connector from `start` was let go at `drop`.
    void connectNewShape(const HandleRef& start, Point drop, const PaletteShape& shape);

    QuickConnectMenu& quickConnectMenu() const { return *quickConnect_; }

private:
    void selectToName(const std::string& nodeId);

    DocumentStore& store_;
    EditorSession& session_;
    CanvasView& canvas_;
    QuickConnectMenu* quickConnect_ = nullptr;
};

}  // namespace quillory
