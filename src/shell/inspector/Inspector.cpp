/*
 * Shows the current selection in one of four stacked panels and turns edits into store commits.
 * Notifications from the store and the session lead to refresh(), which reads the document again,
 * picks the panel and passes the stored values to its bindings. Edits run the other way: a
 * control's signal calls the binding's change, commit() queues the result in the store, and the
 * reply calls refresh() again. refresh() reads selection_ and theme_, so both must be up to date
 * before it runs.
 */
#include "shell/inspector/Inspector.h"

#include <utility>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include "shell/inspector/ConnectorPanel.h"
#include "shell/inspector/DocumentPanel.h"
#include "shell/inspector/GroupPanel.h"
#include "shell/inspector/InspectorBinding.h"
#include "shell/inspector/NodePanel.h"
#include "shell/inspector/model/InspectorChanges.h"
#include "shell/inspector/model/InspectorFields.h"
#include "shell/inspector/model/SharedFields.h"
#include "shell/look/ControlStyle.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"
#include "store/FutureWatch.h"

namespace quillory {

Inspector::Inspector(DocumentStore& store, EditorSession& session, QWidget* parent)
    : QScrollArea(parent),
      store_(store),
      session_(session),
      selection_(inspectorSelection(session.selection().nodeIds(), session.selection().edgeIds())) {
    setObjectName(QStringLiteral("inspectorPanel"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panels_ = new QStackedWidget(this);
    // In the order of InspectorPanel.
    node_ = new NodePanel(store_, selection_);
    // refresh() casts panel_ to a stack index, so the panels must be added in the order of the
    // enumerators.
    addPanel(node_);
    connector_ = new ConnectorPanel(store_, selection_);
    addPanel(connector_);
    document_ = new DocumentPanel(store_);
    addPanel(document_);
    group_ = new GroupPanel(store_);
    addPanel(group_);
    setWidget(panels_);
    // The panels show the inspector's surface, not the scroll area's fill.
    panels_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Made after the panels, so it outlives the controls it draws.
    applyControlStyle(panels_, new ControlStyle(inspectorControlFrame(), this));

    // The theme is taken before the refresh because the document's appearance takes part in
    // resolving it and the values shown depend on it.
    connect(&store_, &DocumentStore::stateChanged, this, [this](StoreFields fields) {
        if (!(fields & StoreField::Document)) return;
        takeDiagramTheme();
        refresh(false);
    });
    // The order matters to the destructor: the selection's id is first, the app theme's second.
    sessionObservers_ = {session_.selection().observe([this] { onSelectionChanged(); }),
                         session_.observeAppTheme([this] {
                             if (takeDiagramTheme()) refresh(false);
                         })};
    takeDiagramTheme();
    applyFieldPalette();
    refresh(true);
}

// Both callbacks capture `this`, so they must be removed while the session is still alive.
Inspector::~Inspector() {
    session_.selection().unobserve(sessionObservers_[0]);
    session_.unobserveAppTheme(sessionObservers_[1]);
}

// The panel's lists are read once, here, so a panel must have filled them by the end of its
// constructor; a binding added later would never be wired.
void Inspector::addPanel(InspectorPanelWidget* panel) {
    panels_->addWidget(panel);
    for (auto [binding, picker] : panel->colourPickers()) connectColourPicker(binding, picker);
    for (InspectorBinding* binding : panel->bindings()) wire(binding);
}

void Inspector::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyFieldPalette();
}

// Starts again from the inherited palette each time and sets the result on the stack rather than
// on the inspector, so changeEvent() is not triggered by its own work.
void Inspector::applyFieldPalette() {
    QPalette fields = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        fields.setColor(group, QPalette::Base, surface2Color(palette()));
    }
    panels_->setPalette(fields);
}

// Groups are compared separately because selection_ holds only nodes and edges. Going from one
// group to another may leave it equal, but the id differs from group_->groupId(); going from a
// group to nothing makes the two sides of the first comparison differ.
void Inspector::onSelectionChanged() {
    InspectorSelection selection = inspectorSelection(session_.selection().nodeIds(), session_.selection().edgeIds());
    const SelectionModel& selected = session_.selection();
    const DiagramGroup* group =
        inspectedGroup(store_.document(), selected.nodeIds(), selected.edgeIds(), selected.groupIds());
    const bool groupChanged =
        (panel_ == InspectorPanel::Group) != (group != nullptr) || (group && group->id != group_->groupId());
    // A forced refresh overwrites text being typed, so it is kept for a real change.
    if (selection == selection_ && !groupChanged) return;
    // Assigned in place: the node panel's fields hold a reference to this object and read it when
    // they commit.
    selection_ = std::move(selection);
    refresh(true);
}

bool Inspector::takeDiagramTheme() {
    const ResolvedTheme theme = resolveTheme(store_.document().appearance.theme, session_.appTheme());
    if (theme == theme_) return false;
    theme_ = theme;
    return true;
}

void Inspector::commit(const SelectionCommit& change, InspectorBinding* binding) {
    if (change.commitsNothing()) return;
    if (change.rejection) {
        store_.setStatus(*change.rejection, StatusKind::Failure);
        // What was typed is not what is stored: the field shows the stored
        // value again.
        binding->lastCommitted = binding->value();
        // The refused text now counts as last committed, so it differs from the stored value and
        // show() replaces it even in a focused field. If earlier commits are still in flight, the
        // last reply does this instead.
        refresh(false);
        return;
    }
    // Both are set before the store gets the operations, so a refresh arriving meanwhile already
    // finds the field waiting.
    binding->lastCommitted = binding->value();
    ++binding->inFlight;
    onFinished(store_.commitTyping(change.operations), this, [this, binding](QFuture<void> done) {
        // Lowered before the refresh, which skips a field with commits in flight. After three
        // quick keystrokes the replies leave 2, 1 and 0, and only the third lets the stored value
        // be compared.
        --binding->inFlight;
        try {
            // Rethrows the failure of the commit, which then becomes a status message.
            done.waitForFinished();
        } catch (const std::exception& error) {
            store_.setStatus(error.what(), StatusKind::Failure);
        }
        refresh(false);
    });
}

void Inspector::wire(InspectorBinding* binding) {
    bindings_.push_back(binding);
    binding->control()->installEventFilter(this);
    const auto changed = [this, binding] {
        // QPlainTextEdit::textChanged also fires when the binding writes the text itself; without
        // this test those writes would be committed as edits. The signals used for the other kinds
        // are not emitted when code sets the value.
        if (binding->updating) return;
        commit(binding->change()(binding->value().toStdString()), binding);
    };
    switch (binding->kind()) {
        case InspectorBinding::Kind::Line:
            connect(static_cast<QLineEdit*>(binding->control()), &QLineEdit::textEdited, this, changed);
            break;
        case InspectorBinding::Kind::Area:
            connect(static_cast<QPlainTextEdit*>(binding->control()), &QPlainTextEdit::textChanged, this, changed);
            break;
        case InspectorBinding::Kind::Choice:
            connect(static_cast<QComboBox*>(binding->control()), &QComboBox::activated, this, changed);
            break;
        case InspectorBinding::Kind::Check:
            connect(static_cast<QCheckBox*>(binding->control()), &QCheckBox::clicked, this, changed);
            break;
    }
}

void Inspector::connectColourPicker(InspectorBinding* binding, ColorSwatch* picker) {
    auto* edit = static_cast<QLineEdit*>(binding->control());
    // Uses textChanged, not textEdited, so the swatch also follows text written by show().
    connect(edit, &QLineEdit::textChanged, picker, [picker](const QString& text) {
        picker->setColor(QColor(QString::fromStdString(colorPickerValue(text.toStdString()))));
    });
    connect(picker, &QAbstractButton::clicked, this, [this, binding, edit, picker] {
        const QColor picked = QColorDialog::getColor(picker->color(), this);
        // A cancelled dialog returns an invalid colour.
        if (!picked.isValid()) return;
        edit->setText(picked.name());
        // setText() does not emit textEdited, so the wired handler stays silent and the pick is
        // committed here.
        commit(binding->change()(picked.name().toStdString()), binding);
    });
}

bool Inspector::eventFilter(QObject* watched, QEvent* event) {
    // What is typed into one text field, from focus until it leaves or
    // Enter, is one step of the history.
    const bool lineField = qobject_cast<QLineEdit*>(watched) != nullptr;
    const bool textField = lineField || qobject_cast<QPlainTextEdit*>(watched) != nullptr;
    if (textField && event->type() == QEvent::FocusIn) store_.beginEditSession();
    if (lineField && event->type() == QEvent::KeyPress) {
        const int pressed = static_cast<QKeyEvent*>(event)->key();
        // Enter closes the step and opens the next while focus stays. This applies to line fields
        // only, since Enter in a text area starts a new line.
        if (pressed == Qt::Key_Return || pressed == Qt::Key_Enter) {
            store_.endEditSession();
            store_.beginEditSession();
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (textField) store_.endEditSession();
        // Leaving a field shows what is stored.
        refresh(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    for (InspectorBinding* binding : bindings_) {
        // A mixed number has no value to step from.
        if (binding->control() != watched || !binding->number || binding->mixed()) continue;
        // The arrows step a number field within its bounds.
        NumberField current = *binding->number;
        // The text in the field wins over the value last shown: with 12 shown and "20" typed, the
        // step starts from 20. Unreadable text falls back to 12.
        if (auto typed = readNumber(binding->value().toStdString())) current.value = *typed;
        const std::string next = numberText(stepNumber(current, key == Qt::Key_Up ? 1 : -1));
        static_cast<QLineEdit*>(binding->control())->setText(QString::fromStdString(next));
        commit(binding->change()(next), binding);
        // Consumes the key; every other path returns false so that the control still handles its
        // event.
        return true;
    }
    return false;
}

void Inspector::refresh(bool force) {
    const Document& document = store_.document();
    const SelectionModel& selected = session_.selection();
    const DiagramGroup* group = inspectedGroup(document, selected.nodeIds(), selected.edgeIds(), selected.groupIds());
    const InspectorPanel next = group ? InspectorPanel::Group : choosePanel(document, selection_);
    if (next != panel_) {
        panel_ = next;
        // The panel coming up may hold values from an earlier showing, so its fields are written
        // regardless of focus or waiting commits.
        force = true;
    }
    panels_->setCurrentIndex(static_cast<int>(panel_));

    switch (panel_) {
        case InspectorPanel::Node: {
            std::vector<NodePanelValues> each;
            // Nodes are looked up afresh on each refresh and the pointers are dropped with it.
            // Each node yields its own values, which are then folded into one set to show plus the
            // names of the mixed fields.
            for (const DiagramNode* node : findNodes(document, selection_.nodes())) {
                each.push_back(nodePanelValues(*node, theme_));
            }
            node_->showValues(nodeSelectionValues(each), force);
            break;
        }
        case InspectorPanel::Connector: {
            std::vector<ConnectorPanelValues> each;
            for (const DiagramEdge* edge : findEdges(document, selection_.edges())) {
                each.push_back(connectorPanelValues(document, *edge, theme_));
            }
            connector_->showValues(connectorSelectionValues(each), force);
            break;
        }
        case InspectorPanel::Document: document_->showValues(documentPanelValues(document), force); break;
        case InspectorPanel::Group: group_->showValues(groupPanelValues(*group, theme_), force); break;
    }
}

}  // namespace quillory
