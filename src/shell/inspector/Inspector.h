#pragma once

// The inspector: the panel right of the canvas that shows the selected
// nodes, else the selected connectors, else the one selected group, or the
// document, and commits one batch through the store for every change of one
// of its fields: one operation for each selected element. Several selected
// elements show the values they share; a field whose values differ is mixed.
//
// Typing is never lost or reordered. A field that has commits waiting in
// the store's queue is not overwritten by their echoes; once its last
// commit has come back it shows the stored value again if that differs
// from what it last committed (a rejected change, or a later change by an
// agent), and a focused field keeps its text while the store holds what it
// committed. Changes to other fields and elements refresh those fields
// without touching the one being typed in. Leaving a field, or another
// selection, shows the stored values afresh.
//
// The selection and the app theme are the editing session's: the inspector
// observes them and shows the panel of what is selected.

#include <array>
#include <vector>

#include <QScrollArea>

#include "canvas/model/ThemePalette.h"
#include "session/EditorSession.h"
#include "shell/inspector/model/InspectorChanges.h"
#include "shell/inspector/model/InspectorPanels.h"
#include "shell/inspector/model/SharedFields.h"
#include "store/DocumentStore.h"

class QStackedWidget;

namespace quillory {

class ColorSwatch;
class ConnectorPanel;
class DocumentPanel;
class GroupPanel;
class InspectorBinding;
class InspectorPanelWidget;
class NodePanel;

class Inspector : public QScrollArea {
    Q_OBJECT

public:
    // `store` and `session` must outlive the inspector.
    Inspector(DocumentStore& store, EditorSession& session, QWidget* parent = nullptr);
    ~Inspector() override;

    InspectorPanel panel() const { return panel_; }
    // What the session's selection shows here: nodes, connectors, or neither.
    const InspectorSelection& selection() const { return selection_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onSelectionChanged();
    // Takes the document's theme resolved against the app theme: the
    // palette the colour fields' defaults come from. True when it changed.
    bool takeDiagramTheme();
    // Puts `panel` on the stack and wires its fields.
    void addPanel(InspectorPanelWidget* panel);
    void refresh(bool force);
    // The panels' palette: the inherited one with the fields on surface-2.
    void applyFieldPalette();
    void commit(const SelectionCommit& change, InspectorBinding* binding);
    // Commits the binding's control on every change the person makes.
    void wire(InspectorBinding* binding);
    // Keeps a colour field's picker on its text and commits what is picked.
    void connectColourPicker(InspectorBinding* binding, ColorSwatch* picker);

    DocumentStore& store_;
    EditorSession& session_;
    std::array<Observers::Id, 2> sessionObservers_{};
    InspectorSelection selection_;
    ResolvedTheme theme_ = ResolvedTheme::Light;
    InspectorPanel panel_ = InspectorPanel::Document;
    QStackedWidget* panels_ = nullptr;

    NodePanel* node_ = nullptr;
    ConnectorPanel* connector_ = nullptr;
    DocumentPanel* document_ = nullptr;
    GroupPanel* group_ = nullptr;
    // Every panel's bindings.
    std::vector<InspectorBinding*> bindings_;
};

}  // namespace quillory
