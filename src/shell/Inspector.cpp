/*
 * Builds three panels, for a node, a connector and the document, and shows the one that
 * choosePanel picks for the current selection. An InspectorBinding ties each editable control to a
 * function that turns its value into a FieldCommit. An edit runs from the control's signal through
 * wire and commit to the store's queue. Values come back through refresh, which reads the stored
 * document and writes the controls through InspectorBinding::show. Because the store answers
 * later, each binding counts its open commits, and show leaves a field alone while any are waiting
 * unless the refresh is forced.
 */
#include "shell/Inspector.h"

#include <functional>
#include <optional>
#include <utility>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "shell/ControlStyle.h"
#include "shell/InspectorChanges.h"
#include "shell/InspectorFields.h"
#include "shell/ShellPalette.h"
#include "shell/ShellWidgets.h"
#include "store/FutureWatch.h"

namespace quillory {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

constexpr int kPadding = 14;
constexpr int kFieldGap = 12;
constexpr int kCaptionGap = 5;
constexpr int kColumnGap = 8;
constexpr int kPickerGap = 5;
// Hint text is 12 pixels high, so 1.5 times that gives 18.
constexpr int kHintLineHeight = 18;
// Controls keep room for their focus ring around the box they show; the
// spacing around them gives that room back, so the boxes line up with the
// captions and headings.
const int kRing = inspectorControlFrame().ringWidth;

constexpr int kHeadingGap = 9;

// A panel's column under its heading: the panel's padding, less the ring
// room at the sides; the heading 9 above the first field, the fields 12
// apart. Returns the column the fields go in.
QVBoxLayout* headedColumn(QWidget* panel, QWidget* heading) {
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(kPadding - kRing, kPadding, kPadding - kRing, kPadding);
    // No automatic spacing here, so the gap under the heading is exactly the one added by hand
    // below.
    outer->setSpacing(0);
    outer->addWidget(heading);
    outer->addSpacing(kHeadingGap);
    auto* fields = new QVBoxLayout;
    // A control carries ring room at its bottom edge, while the caption of the next field has none
    // above it. The gap therefore gives back one ring width: kRing plus (12 - kRing) leaves 12
    // between the visible box and the next caption.
    fields->setSpacing(kFieldGap - kRing);
    outer->addLayout(fields, 1);
    return fields;
}

}  // namespace

// One field's control and what the inspector knows about it: the text it
// last committed, and how many of its commits the store has not yet
// answered.
class InspectorBinding : public QObject {
public:
    // The kind must match the control's real class: value, show and wire cast the plain QWidget
    // pointer by it without checking. It also decides which signal counts as an edit.
    enum class Kind { Line, Area, Choice, Check };
    using Change = std::function<FieldCommit(const std::string& value)>;

    // The binding is owned by `parent`, while the control belongs to the widget tree of its panel.
    // Bindings are made with the inspector as parent, so they live as long as the callbacks that
    // capture them.
    InspectorBinding(Kind kind, QWidget* control, Change change, QObject* parent)
        : QObject(parent), kind_(kind), control_(control), change_(std::move(change)) {}

    Kind kind() const { return kind_; }
    QWidget* control() const { return control_; }
    const Change& change() const { return change_; }

    // The control's value: its text, the chosen option's value, or
    // "true"/"false".
    QString value() const {
        switch (kind_) {
            case Kind::Line: return static_cast<QLineEdit*>(control_)->text();
            case Kind::Area: return static_cast<QPlainTextEdit*>(control_)->toPlainText();
            // With nothing chosen the index is -1, the data is invalid and the value is an empty
            // string.
            case Kind::Choice: return static_cast<QComboBox*>(control_)->currentData().toString();
            case Kind::Check:
                return static_cast<QCheckBox*>(control_)->isChecked() ? QStringLiteral("true")
                                                                      : QStringLiteral("false");
        }
        return {};
    }

    // Shows the stored value unless commits are still waiting, or the
    // focused control holds what it committed (its own text stays, with
    // the cursor where the person left it).
    void show(const QString& stored, bool force) {
        // Several keystrokes can be waiting at once. After typing "a" and "ab" the count is 2; the
        // answer to "a" brings it to 1, and showing the stored "a" then would wipe out the "b".
        // Only at 0 does the stored value count as current.
        if (!force && inFlight > 0) return;
        // When the stored value differs from what was committed, such as after an undo or a
        // refused edit, the focused field is overwritten as well.
        if (!force && control_->hasFocus() && stored == lastCommitted) return;
        lastCommitted = stored;
        // Writing equal text again would still move the cursor, so an unchanged control is not
        // touched. lastCommitted has been brought up to date by then.
        if (value() == stored) return;
        // setPlainText emits textChanged just as typing does. Without this flag, showing a stored
        // description would be taken for an edit and committed back to the store.
        updating = true;
        switch (kind_) {
            case Kind::Line: {
                auto* edit = static_cast<QLineEdit*>(control_);
                edit->setText(stored);
                // Like any form field, one the person is not in shows the
                // start of a value too long for it.
                if (!edit->hasFocus()) edit->setCursorPosition(0);
                break;
            }
            case Kind::Area: static_cast<QPlainTextEdit*>(control_)->setPlainText(stored); break;
            case Kind::Choice: {
                auto* combo = static_cast<QComboBox*>(control_);
                // findData returns -1 for a value that is not in the list, which leaves the box
                // without a choice. The options must therefore be filled in before this runs.
                combo->setCurrentIndex(combo->findData(stored));
                break;
            }
            case Kind::Check: static_cast<QCheckBox*>(control_)->setChecked(stored == QStringLiteral("true")); break;
        }
        updating = false;
    }

    // Set on every commit and every show. Comparing it with the stored value tells whether the
    // store has moved away from what this field last sent or displayed.
    QString lastCommitted;
    // Raised by commit before the change is queued and lowered when its future finishes, whether
    // it succeeded or failed. A missed decrement would keep unforced refreshes out of this field
    // for good.
    int inFlight = 0;
    // Set while the inspector itself writes the control.
    bool updating = false;
    // Number fields: the stepping bounds.
    std::optional<NumberField> number;

private:
    Kind kind_;
    QWidget* control_;
    Change change_;
};

// Filled once by buildNodePanel and then only read. The pointers own nothing: the widgets belong
// to the panel and the bindings to the inspector. The two row pointers are kept so that refresh
// can hide a caption together with its control.
struct Inspector::NodeFields {
    QLabel* id = nullptr;
    InspectorBinding* label = nullptr;
    InspectorBinding* description = nullptr;
    InspectorBinding* type = nullptr;
    InspectorBinding* cornerRadius = nullptr;
    QWidget* cornerRadiusRow = nullptr;
    InspectorBinding* stackCount = nullptr;
    QWidget* stackCountRow = nullptr;
    InspectorBinding* width = nullptr;
    InspectorBinding* height = nullptr;
    InspectorBinding* fill = nullptr;
    ColorSwatch* fillPicker = nullptr;
    InspectorBinding* stroke = nullptr;
    ColorSwatch* strokePicker = nullptr;
    InspectorBinding* textColor = nullptr;
    ColorSwatch* textPicker = nullptr;
    InspectorBinding* fontSize = nullptr;
};

// The same arrangement for the connector panel, filled by buildConnectorPanel.
struct Inspector::ConnectorFields {
    QLabel* id = nullptr;
    InspectorBinding* label = nullptr;
    InspectorBinding* source = nullptr;
    InspectorBinding* target = nullptr;
    // The node list that both the source and the target box currently hold. refresh compares
    // against it to avoid refilling two possibly long lists after every change to the document.
    std::vector<ChoiceOption> endOptions;
    InspectorBinding* direction = nullptr;
    InspectorBinding* lineType = nullptr;
    InspectorBinding* stroke = nullptr;
    ColorSwatch* strokePicker = nullptr;
    InspectorBinding* strokeWidth = nullptr;
    InspectorBinding* dashed = nullptr;
};

// Only the title and the description can be edited. The badge and the counters are plain labels,
// so they have no binding.
struct Inspector::DocumentFields {
    Badge* badge = nullptr;
    InspectorBinding* title = nullptr;
    InspectorBinding* description = nullptr;
    QLabel* nodes = nullptr;
    QLabel* edges = nullptr;
    QLabel* groups = nullptr;
};

namespace {

QLabel* mutedLabel(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(shellFont(pixelSize));
    // Naming a palette role instead of a fixed colour lets the label follow a change of theme
    // without being set again.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The heading: the panel's name at the left, the id or badge at the right.
QWidget* heading(std::string_view title, QWidget* right, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(34);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kRing, 0, kRing, 0);
    QFont font = shellFont(11, 750);
    font.setCapitalization(QFont::AllUppercase);
    // 108 percent spaces the capitals 8 percent wider than the font's normal advance.
    font.setLetterSpacing(QFont::PercentageSpacing, 108);
    auto* name = new QLabel(qs(title), row);
    name->setObjectName(QStringLiteral("heading"));
    name->setFont(font);
    name->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(name);
    layout->addStretch(1);
    // Adding `right` to this layout moves it from the panel into the row, so the caller may create
    // it with the panel as parent before the heading exists.
    layout->addWidget(right);
    return row;
}

// A field: its caption above its control.
QWidget* field(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionGap - kRing);
    QLabel* text = mutedLabel(caption, 12, box);
    text->setContentsMargins(kRing, 0, kRing, 0);
    layout->addWidget(text);
    // The layout makes the control a child of the box. Hiding the returned box therefore hides the
    // caption and the control together.
    layout->addWidget(control);
    return box;
}

// Puts two fields side by side at equal width. Both neighbours bring ring room to the gap, so two
// ring widths come off: kRing + (8 - 2 * kRing) + kRing leaves 8 between the visible boxes.
QWidget* pair(QWidget* left, QWidget* right, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kColumnGap - 2 * kRing);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

QComboBox* choiceBox(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setFont(shellFont(12));
    return combo;
}

// Replaces the whole list, with the shown text as the item and the stored value as its data, which
// value and show look up. The earlier choice is lost in the process, so the caller has to show the
// stored value afterwards.
void fillChoices(QComboBox* combo, const std::vector<ChoiceOption>& options) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ChoiceOption& option : options) combo->addItem(qs(option.text), qs(option.value));
}

}  // namespace

Inspector::Inspector(DocumentStore& store, QWidget* parent)
    : QScrollArea(parent),
      store_(store),
      node_(std::make_unique<NodeFields>()),
      connector_(std::make_unique<ConnectorFields>()),
      document_(std::make_unique<DocumentFields>()) {
    setObjectName(QStringLiteral("inspectorPanel"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panels_ = new QStackedWidget(this);
    // The order of these three calls is the page index. refresh casts InspectorPanel straight to
    // that index, so the pages must be added in the order of the enum's values.
    panels_->addWidget(buildNodePanel());
    panels_->addWidget(buildConnectorPanel());
    panels_->addWidget(buildDocumentPanel());
    // setWidget switches the background fill of the widget on, so the fill can only be turned off
    // after this call.
    setWidget(panels_);
    // The panels show the inspector's surface, not the scroll area's fill.
    panels_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Made after the panels, so it outlives the controls it draws.
    applyControlStyle(panels_, new ControlStyle(inspectorControlFrame(), this));

    // Changes from this inspector and from elsewhere, such as undo, arrive the same way. The
    // refresh is not forced, so text still being typed survives it.
    connect(&store_, &DocumentStore::stateChanged, this, [this](StoreFields fields) {
        if (fields & StoreField::Document) refresh(false);
    });
    applyFieldPalette();
    // Forced, because the controls start empty and have no earlier value worth keeping.
    refresh(true);
}

// Defined here, where NodeFields, ConnectorFields and DocumentFields are complete types, as
// destroying the members that hold them requires.
Inspector::~Inspector() = default;

// A theme change reaches the inspector as a new palette. The palette set on the panels does not
// follow by itself, so it is derived again. Setting it on a child sends no PaletteChange back to
// the inspector, so this does not loop.
void Inspector::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyFieldPalette();
}

// Copies the inspector's palette and replaces only Base, the role that text fields fill themselves
// with. All three colour groups are set so that fields keep the same fill when the window is
// inactive or the field is disabled.
void Inspector::applyFieldPalette() {
    QPalette fields = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        fields.setColor(group, QPalette::Base, surface2Color(palette()));
    }
    panels_->setPalette(fields);
}

// The refresh is forced because the fields now stand for another item. Text typed for the earlier
// one must give way, even in a focused field or one with commits still waiting.
void Inspector::setSelection(const InspectorSelection& selection) {
    if (selection == selection_) return;
    selection_ = selection;
    refresh(true);
}

// The panel values are worked out with the theme, so they are read again. The selected item stays
// the same, so a field in use keeps its text.
void Inspector::setDiagramTheme(ResolvedTheme theme) {
    if (theme == theme_) return;
    theme_ = theme;
    refresh(false);
}

// Sends one field's change to the store, or puts the field back when the change is refused. Of the
// three outcomes, only an accepted change is queued and counted as waiting.
void Inspector::commit(const FieldCommit& change, InspectorBinding* binding) {
    // Covers input that does not yet mean anything, such as a number field whose text cannot be
    // read. The text stays as typed, and nothing is sent, until more typing makes it readable or a
    // refresh shows the stored value.
    if (change.commitsNothing()) return;
    if (change.rejection) {
        store_.setStatus(*change.rejection);
        // What was typed is not what is stored: the field shows the stored
        // value again.
        binding->lastCommitted = binding->value();
        // Recording the refused text as lastCommitted is what lets this work on a focused field.
        // If 80 is stored and 9999 was refused, lastCommitted is now "9999", which differs from
        // "80", so show writes "80" back. Earlier commits that are still waiting put this off
        // until they are answered.
        refresh(false);
        return;
    }
    // Recorded before queuing, so that when the store comes to hold the same text, the refresh
    // leaves the focused field and its cursor alone.
    binding->lastCommitted = binding->value();
    ++binding->inFlight;
    onFinished(store_.commitTyping(std::vector<Operation>{*change.operation}), this,
               [this, binding](QFuture<void> done) {
                   // Lowered before the refresh below, which would otherwise skip this field on
                   // the last answer.
                   --binding->inFlight;
                   try {
                       // The future is already finished, so this does not block. It is called
                       // because it rethrows the exception of a failed commit, whose message then
                       // goes to the status line.
                       done.waitForFinished();
                   } catch (const std::exception& error) {
                       store_.setStatus(error.what());
                   }
                   // Runs after failures too. The stored value then differs from lastCommitted, so
                   // the field goes back to it, even while focused.
                   refresh(false);
               });
}

// Builds the controls once for all nodes. No change function holds on to a particular node; each
// looks up the selected one when an edit happens, so a new selection needs no rewiring. The
// stacked widget takes ownership of the returned panel.
QWidget* Inspector::buildNodePanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("nodePanel"));
    NodeFields& f = *node_;
    f.id = mutedLabel(QString(), 10, panel);
    f.id->setObjectName(QStringLiteral("nodeId"));
    QVBoxLayout* layout = headedColumn(panel, heading(kNodeHeading, f.id, panel));

    // The node the fields edit, as stored now.
    const auto node = [this]() -> const DiagramNode* {
        return selection_.nodeId ? findNode(store_.document(), *selection_.nodeId) : nullptr;
    };
    // Turns a rule that needs the current node into a function of the text alone. With no node to
    // be found, it commits nothing. `node` and `build` are captured by value because the result
    // outlives this method; the helpers below that capture by reference are only called while the
    // panel is being built.
    const auto nodeChange = [node](std::function<FieldCommit(const DiagramNode&, const std::string&)> build) {
        return [node, build = std::move(build)](const std::string& value) {
            const DiagramNode* current = node();
            return current ? build(*current, value) : FieldCommit{};
        };
    };
    // Adds number reading on top of nodeChange, so the rules for sizes and counts receive a double
    // and never see unreadable text.
    const auto numberChange = [nodeChange](FieldCommit (*build)(const DiagramNode&, double)) {
        return nodeChange([build](const DiagramNode& current, const std::string& text) {
            const std::optional<double> number = readNumber(text);
            return number ? build(current, *number) : FieldCommit{};
        });
    };
    const auto line = [&](const QString& name, InspectorBinding::Change change) {
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(name);
        edit->setFont(shellFont(12));
        return new InspectorBinding(InspectorBinding::Kind::Line, edit, std::move(change), this);
    };
    const auto area = [&](const QString& name, InspectorBinding::Change change) {
        auto* edit = new QPlainTextEdit(panel);
        edit->setObjectName(name);
        edit->setFont(shellFont(12));
        edit->setMinimumHeight(70);
        edit->setMaximumHeight(110);
        // Tab moves on to the next field, as it does in the single-line fields, instead of typing
        // a tab character.
        edit->setTabChangesFocus(true);
        return new InspectorBinding(InspectorBinding::Kind::Area, edit, std::move(change), this);
    };
    // Makes a swatch and a text field in one row. The swatch comes back through `picker`, and the
    // pair holds the binding together with the box to place in the layout. Only the text field has
    // a binding; connectColourPicker later makes the swatch follow it.
    const auto colour = [&](const QString& name, InspectorBinding::Change change, ColorSwatch*& picker) {
        auto* box = new QWidget(panel);
        auto* row = new QHBoxLayout(box);
        // The swatch has no ring room of its own, so the row adds it at the left to line the
        // swatch up with the caption.
        row->setContentsMargins(kRing, 0, 0, 0);
        row->setSpacing(kPickerGap - kRing);
        picker = new ColorSwatch(box);
        picker->setObjectName(name + QStringLiteral(" picker"));
        picker->setFixedSize(36, 30);
        InspectorBinding* binding = line(name, std::move(change));
        row->addWidget(picker);
        row->addWidget(binding->control(), 1);
        return std::pair{binding, box};
    };

    f.label = line(QStringLiteral("Label"), nodeChange(nodeLabelChange));
    layout->addWidget(field(QStringLiteral("Label"), f.label->control(), panel));
    f.description = area(QStringLiteral("Description"), nodeChange(nodeDescriptionChange));
    layout->addWidget(field(QStringLiteral("Description"), f.description->control(), panel));
    auto* type = choiceBox(QStringLiteral("Type"), panel);
    f.type = new InspectorBinding(InspectorBinding::Kind::Choice, type,
                                  nodeChange([](const DiagramNode& current, const std::string& value) {
                                      // The box hands over its value as text. Text that names no
                                      // node type commits nothing.
                                      const std::optional<NodeType> parsed = parseNodeType(value);
                                      return parsed ? nodeTypeChange(current, *parsed) : FieldCommit{};
                                  }),
                                  this);
    layout->addWidget(field(QStringLiteral("Type"), type, panel));
    f.cornerRadius = line(QStringLiteral("Corner radius"), numberChange(cornerRadiusChange));
    // The row is kept because refresh shows it only for nodes that have a corner radius. The row
    // for stacked databases works the same way.
    f.cornerRadiusRow = field(QStringLiteral("Corner radius"), f.cornerRadius->control(), panel);
    layout->addWidget(f.cornerRadiusRow);
    f.stackCount = line(QStringLiteral("Stacked databases"), numberChange(stackCountChange));
    f.stackCountRow = field(QStringLiteral("Stacked databases"), f.stackCount->control(), panel);
    layout->addWidget(f.stackCountRow);
    f.width = line(QStringLiteral("Width"), numberChange(widthChange));
    f.height = line(QStringLiteral("Height"), numberChange(heightChange));
    layout->addWidget(pair(field(QStringLiteral("Width"), f.width->control(), panel),
                           field(QStringLiteral("Height"), f.height->control(), panel), panel));
    auto [fill, fillBox] = colour(QStringLiteral("Fill"), nodeChange(nodeFillChange), f.fillPicker);
    auto [stroke, strokeBox] = colour(QStringLiteral("Stroke"), nodeChange(nodeStrokeChange), f.strokePicker);
    f.fill = fill;
    f.stroke = stroke;
    layout->addWidget(
        pair(field(QStringLiteral("Fill"), fillBox, panel), field(QStringLiteral("Stroke"), strokeBox, panel), panel));
    auto [text, textBox] = colour(QStringLiteral("Text"), nodeChange(nodeTextColorChange), f.textPicker);
    f.textColor = text;
    layout->addWidget(field(QStringLiteral("Text"), textBox, panel));
    f.fontSize = line(QStringLiteral("Font size"), numberChange(fontSizeChange));
    layout->addWidget(field(QStringLiteral("Font size"), f.fontSize->control(), panel));
    layout->addStretch(1);

    for (auto [binding, picker] :
         {std::pair{f.fill, f.fillPicker}, std::pair{f.stroke, f.strokePicker}, std::pair{f.textColor, f.textPicker}}) {
        connectColourPicker(binding, picker);
    }
    // A binding left out of this list would still show its stored value, but edits to it would go
    // nowhere and its focus and arrow keys would not be handled.
    for (InspectorBinding* binding : {f.label, f.description, f.type, f.cornerRadius, f.stackCount, f.width, f.height,
                                      f.fill, f.stroke, f.textColor, f.fontSize}) {
        wire(binding);
    }
    return panel;
}

// Follows the node panel's pattern, with changes built against the selected connector.
QWidget* Inspector::buildConnectorPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("connectorPanel"));
    ConnectorFields& f = *connector_;
    f.id = mutedLabel(QString(), 10, panel);
    f.id->setObjectName(QStringLiteral("connectorId"));
    QVBoxLayout* layout = headedColumn(panel, heading(kConnectorHeading, f.id, panel));

    // Passes the document as well as the edge, because changing an end needs both; the other rules
    // ignore it. Both are looked up at the time of the edit, and a missing edge commits nothing.
    const auto edgeChange =
        [this](std::function<FieldCommit(const Document&, const DiagramEdge&, const std::string&)> build) {
            return [this, build = std::move(build)](const std::string& value) {
                const Document& document = store_.document();
                const DiagramEdge* edge = selection_.edgeId ? findEdge(document, *selection_.edgeId) : nullptr;
                return edge ? build(document, *edge, value) : FieldCommit{};
            };
        };
    auto* label = new QLineEdit(panel);
    label->setObjectName(QStringLiteral("Label"));
    label->setFont(shellFont(12));
    f.label = new InspectorBinding(InspectorBinding::Kind::Line, label,
                                   edgeChange([](const Document&, const DiagramEdge& edge, const std::string& text) {
                                       return edgeLabelChange(edge, text);
                                   }),
                                   this);
    layout->addWidget(field(QStringLiteral("Label"), label, panel));

    // Source and target differ only in `which`. The lists start empty; refresh fills them from the
    // document, using node ids as the values.
    const auto end = [&](const QString& name, EdgeEnd which) {
        auto* combo = choiceBox(name, panel);
        // A thousand nodes: the list lays out only the rows it shows.
        if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
        return new InspectorBinding(
            InspectorBinding::Kind::Choice, combo,
            edgeChange([which](const Document& document, const DiagramEdge& edge, const std::string& nodeId) {
                return edgeEndChange(document, edge, which, nodeId);
            }),
            this);
    };
    f.source = end(QStringLiteral("Source"), EdgeEnd::Source);
    f.target = end(QStringLiteral("Target"), EdgeEnd::Target);
    layout->addWidget(pair(field(QStringLiteral("Source"), f.source->control(), panel),
                           field(QStringLiteral("Target"), f.target->control(), panel), panel));

    auto* direction = choiceBox(QStringLiteral("Direction"), panel);
    f.direction =
        new InspectorBinding(InspectorBinding::Kind::Choice, direction,
                             edgeChange([](const Document&, const DiagramEdge& edge, const std::string& value) {
                                 const std::optional<EdgeDirection> parsed = parseEdgeDirection(value);
                                 return parsed ? directionChange(edge, *parsed) : FieldCommit{};
                             }),
                             this);
    layout->addWidget(field(QStringLiteral("Direction"), direction, panel));
    auto* lineType = choiceBox(QStringLiteral("Line type"), panel);
    f.lineType =
        new InspectorBinding(InspectorBinding::Kind::Choice, lineType,
                             edgeChange([](const Document&, const DiagramEdge& edge, const std::string& value) {
                                 const std::optional<LineType> parsed = parseLineType(value);
                                 return parsed ? lineTypeChange(edge, *parsed) : FieldCommit{};
                             }),
                             this);
    layout->addWidget(field(QStringLiteral("Line type"), lineType, panel));

    auto* strokeBox = new QWidget(panel);
    auto* strokeRow = new QHBoxLayout(strokeBox);
    strokeRow->setContentsMargins(kRing, 0, 0, 0);
    strokeRow->setSpacing(kPickerGap - kRing);
    f.strokePicker = new ColorSwatch(strokeBox);
    f.strokePicker->setObjectName(QStringLiteral("Stroke picker"));
    f.strokePicker->setFixedSize(36, 30);
    auto* stroke = new QLineEdit(strokeBox);
    stroke->setObjectName(QStringLiteral("Stroke"));
    stroke->setFont(shellFont(12));
    strokeRow->addWidget(f.strokePicker);
    strokeRow->addWidget(stroke, 1);
    f.stroke = new InspectorBinding(InspectorBinding::Kind::Line, stroke,
                                    edgeChange([](const Document&, const DiagramEdge& edge, const std::string& text) {
                                        return edgeStrokeChange(edge, text);
                                    }),
                                    this);
    layout->addWidget(field(QStringLiteral("Stroke"), strokeBox, panel));

    auto* width = new QLineEdit(panel);
    width->setObjectName(QStringLiteral("Stroke width"));
    width->setFont(shellFont(12));
    f.strokeWidth =
        new InspectorBinding(InspectorBinding::Kind::Line, width,
                             edgeChange([](const Document&, const DiagramEdge& edge, const std::string& text) {
                                 const std::optional<double> number = readNumber(text);
                                 return number ? strokeWidthChange(edge, *number) : FieldCommit{};
                             }),
                             this);
    layout->addWidget(field(QStringLiteral("Stroke width"), width, panel));

    auto* dashed = new QCheckBox(QStringLiteral("Dashed line"), panel);
    dashed->setObjectName(QStringLiteral("Dashed line"));
    dashed->setFont(shellFont(12));
    f.dashed = new InspectorBinding(InspectorBinding::Kind::Check, dashed,
                                    edgeChange([](const Document&, const DiagramEdge& edge, const std::string& value) {
                                        // "true" is the spelling that InspectorBinding::value
                                        // gives a ticked box, and refresh uses the same pair of
                                        // words when showing it.
                                        return dashedChange(edge, value == "true");
                                    }),
                                    this);
    // The checkbox carries its own text, so it gets a bare row instead of a captioned field. The
    // margins line it up with the captions.
    auto* dashedRow = new QWidget(panel);
    auto* dashedLayout = new QHBoxLayout(dashedRow);
    dashedLayout->setContentsMargins(kRing, 0, kRing, 0);
    dashedLayout->addWidget(dashed);
    layout->addWidget(dashedRow);
    layout->addStretch(1);

    connectColourPicker(f.stroke, f.strokePicker);
    for (InspectorBinding* binding :
         {f.label, f.source, f.target, f.direction, f.lineType, f.stroke, f.strokeWidth, f.dashed}) {
        wire(binding);
    }
    return panel;
}

// The document is always there, so these changes need no lookup by selection and read the store's
// document directly.
QWidget* Inspector::buildDocumentPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("documentPanel"));
    DocumentFields& f = *document_;
    f.badge = new Badge(panel);
    f.badge->setObjectName(QStringLiteral("revisionBadge"));
    QVBoxLayout* layout = headedColumn(panel, heading(kDocumentHeading, f.badge, panel));

    auto* title = new QLineEdit(panel);
    title->setObjectName(QStringLiteral("Title"));
    title->setFont(shellFont(12));
    f.title = new InspectorBinding(
        InspectorBinding::Kind::Line, title,
        [this](const std::string& text) { return titleChange(store_.document(), text); }, this);
    layout->addWidget(field(QStringLiteral("Title"), title, panel));
    auto* description = new QPlainTextEdit(panel);
    description->setObjectName(QStringLiteral("Description"));
    description->setFont(shellFont(12));
    description->setMinimumHeight(70);
    description->setMaximumHeight(110);
    description->setTabChangesFocus(true);
    f.description = new InspectorBinding(
        InspectorBinding::Kind::Area, description,
        [this](const std::string& text) { return documentDescriptionChange(store_.document(), text); }, this);
    layout->addWidget(field(QStringLiteral("Description"), description, panel));

    auto* counters = new QWidget(panel);
    auto* row = new QHBoxLayout(counters);
    row->setContentsMargins(kRing, 8, kRing, 0);
    row->setSpacing(6);
    // Builds one framed counter and returns only the number label, which refresh rewrites. The
    // three boxes share the row's width equally.
    const auto counter = [&](const QString& caption, const QString& name) {
        auto* box = new SurfaceFrame(SurfaceFrame::Fill::Surface2,
                                     Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge, counters);
        box->setCornerRadius(8);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 5, 10, 5);
        column->setSpacing(0);
        auto* number = new QLabel(box);
        number->setObjectName(name);
        number->setFont(shellFont(19, QFont::Bold));
        column->addWidget(number);
        column->addWidget(mutedLabel(caption, 10, box));
        row->addWidget(box, 1);
        return number;
    };
    f.nodes = counter(QStringLiteral("Nodes"), QStringLiteral("nodeCounter"));
    f.edges = counter(QStringLiteral("Edges"), QStringLiteral("edgeCounter"));
    f.groups = counter(QStringLiteral("Groups"), QStringLiteral("groupCounter"));
    layout->addWidget(counters);
    auto* hint = mutedLabel(QString(), 12, panel);
    hint->setObjectName(QStringLiteral("hint"));
    // Lines 1.5 times the text size apart.
    hint->setTextFormat(Qt::RichText);
    // The line height can only be given in markup, so the hint is escaped first to have its own
    // characters shown as they are.
    hint->setText(QStringLiteral("<div style=\"line-height: %1px\">%2</div>")
                      .arg(kHintLineHeight)
                      .arg(qs(kDocumentHint).toHtmlEscaped()));
    // Gives assistive tools the plain sentence instead of the markup around it.
    hint->setAccessibleName(qs(kDocumentHint));
    hint->setWordWrap(true);
    hint->setContentsMargins(kRing, 0, kRing, 0);
    // 18 from the counters to the hint.
    layout->addSpacing(18 - layout->spacing());
    layout->addWidget(hint);
    layout->addStretch(1);

    wire(f.title);
    wire(f.description);
    return panel;
}

// Makes a control live: it joins the list searched for arrow keys, its focus and key events pass
// through eventFilter, and its edit signal leads to commit. Call it once per binding, since a
// second call would commit each edit twice.
void Inspector::wire(InspectorBinding* binding) {
    bindings_.push_back(binding);
    binding->control()->installEventFilter(this);
    const auto changed = [this, binding] {
        // Skips changes that show is writing itself; see the text area case below.
        if (binding->updating) return;
        commit(binding->change()(binding->value().toStdString()), binding);
    };
    // textEdited, activated and clicked fire only for the person's own actions. QPlainTextEdit has
    // no such signal: textChanged also fires for setPlainText, so that case depends on the
    // `updating` flag.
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

// Links the two in both directions: the swatch follows the text, and a colour picked from the
// dialog is written to the text and committed.
void Inspector::connectColourPicker(InspectorBinding* binding, ColorSwatch* picker) {
    auto* edit = static_cast<QLineEdit*>(binding->control());
    // Listens to textChanged, not textEdited, so the swatch also follows values written by
    // refresh. No other code has to set its colour.
    connect(edit, &QLineEdit::textChanged, picker,
            [picker](const QString& text) { picker->setColor(QColor(qs(colorPickerValue(text.toStdString())))); });
    connect(picker, &QAbstractButton::clicked, this, [this, binding, edit, picker] {
        const QColor picked = QColorDialog::getColor(picker->color(), this);
        // Cancelling the dialog gives an invalid colour, and the field stays as it was.
        if (!picked.isValid()) return;
        // setText does not emit textEdited, so the commit is made by hand on the next line. name()
        // gives the "#rrggbb" form, so pure red becomes "#ff0000".
        edit->setText(picked.name());
        commit(binding->change()(picked.name().toStdString()), binding);
    });
}

// Sees the events of each wired control before the control does. It marks where undo steps begin
// and end, restores stored values when focus leaves, and turns Up and Down into steps in number
// fields. Returning false passes the event on to the control.
bool Inspector::eventFilter(QObject* watched, QEvent* event) {
    // What is typed into one text field, from focus until it leaves or
    // Enter, is one step of the history.
    const bool lineField = qobject_cast<QLineEdit*>(watched) != nullptr;
    const bool textField = lineField || qobject_cast<QPlainTextEdit*>(watched) != nullptr;
    if (textField && event->type() == QEvent::FocusIn) store_.beginEditSession();
    if (lineField && event->type() == QEvent::KeyPress) {
        const int pressed = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad. Only single-line
        // fields are meant, since in a text area the key starts a new line.
        if (pressed == Qt::Key_Return || pressed == Qt::Key_Enter) {
            // Ending and beginning at once closes the undo step while the focus stays, so further
            // typing in the same field becomes a step of its own.
            store_.endEditSession();
            store_.beginEditSession();
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Choice boxes and checkboxes never began a session, so they must not end one.
        if (textField) store_.endEditSession();
        // Leaving a field shows what is stored.
        refresh(false);
        // The control still needs the event, for instance to hide its cursor.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    for (InspectorBinding* binding : bindings_) {
        // `number` is set only for number fields, so in the other fields Up and Down keep their
        // usual meaning.
        if (binding->control() != watched || !binding->number) continue;
        // The arrows step a number field within its bounds.
        NumberField current = *binding->number;
        // Steps from the text on screen, because the stored number may lag behind. If a first Up
        // changed 10 to 11 and the store has not answered yet, a second Up must start from 11, not
        // from 10. Unreadable text falls back to the stored value.
        if (auto typed = readNumber(binding->value().toStdString())) current.value = *typed;
        const std::string next = numberText(stepNumber(current, key == Qt::Key_Up ? 1 : -1));
        // Written and committed by hand, since setText does not emit textEdited.
        static_cast<QLineEdit*>(binding->control())->setText(qs(next));
        commit(binding->change()(next), binding);
        // The key is used up here, so the line edit does not handle it a second time.
        return true;
    }
    return false;
}

namespace {

// The bounds are renewed even when show leaves the text alone, so that arrow keys work with the
// latest ones. Use it only with Line bindings, because the event filter casts any binding with a
// number to QLineEdit.
void showNumber(InspectorBinding* binding, const NumberField& value, bool force) {
    binding->number = value;
    binding->show(qs(numberText(value.value)), force);
}

// Writes only the text; the swatch follows through textChanged.
void showColour(InspectorBinding* binding, const ColorField& value, bool force) {
    binding->show(qs(value.text), force);
}

// Fills the list on first use. Afterwards only the number of options is compared, so this suits
// lists whose entries stay the same. The source and target boxes, whose entries are node names,
// compare the full options instead.
void showChoice(InspectorBinding* binding, const ChoiceField& value, bool force) {
    auto* combo = static_cast<QComboBox*>(binding->control());
    if (combo->count() != static_cast<int>(value.options.size())) fillChoices(combo, value.options);
    binding->show(qs(value.value), force);
}

// Shortens the id to fit 150 pixels in the label's font. Callers put the full id in the tooltip.
QString elidedId(const QLabel* label, const std::string& id) {
    return label->fontMetrics().elidedText(qs(id), Qt::ElideRight, 150);
}

}  // namespace

// The one place where stored values reach the controls. It chooses the panel afresh each time,
// because a change to the document can alter which panel fits an unchanged selection. `force`
// makes show overwrite text that it would otherwise protect.
void Inspector::refresh(bool force) {
    const Document& document = store_.document();
    const InspectorPanel next = choosePanel(document, selection_);
    if (next != panel_) {
        panel_ = next;
        // The fields of a panel that was hidden still hold what they last showed, perhaps for
        // another item, so all of them are written.
        force = true;
    }
    panels_->setCurrentIndex(static_cast<int>(panel_));

    switch (panel_) {
        case InspectorPanel::Node: {
            // Both dereferences rely on choosePanel: it must return Node only when a node is
            // selected and present in this same document. The connector case rests on the same
            // rule for edges.
            const NodePanelValues values = nodePanelValues(*findNode(document, *selection_.nodeId), theme_);
            NodeFields& f = *node_;
            f.id->setText(elidedId(f.id, values.id));
            f.id->setToolTip(qs(values.id));
            f.label->show(qs(values.label), force);
            f.description->show(qs(values.description), force);
            showChoice(f.type, values.type, force);
            // A node without this value hides the whole row. The binding keeps its old number
            // meanwhile, and it is renewed before the row is used again.
            f.cornerRadiusRow->setVisible(values.cornerRadius.has_value());
            if (values.cornerRadius) showNumber(f.cornerRadius, *values.cornerRadius, force);
            f.stackCountRow->setVisible(values.stackedDatabases.has_value());
            if (values.stackedDatabases) showNumber(f.stackCount, *values.stackedDatabases, force);
            showNumber(f.width, values.width, force);
            showNumber(f.height, values.height, force);
            showColour(f.fill, values.fill, force);
            showColour(f.stroke, values.stroke, force);
            showColour(f.textColor, values.textColor, force);
            showNumber(f.fontSize, values.fontSize, force);
            break;
        }
        case InspectorPanel::Connector: {
            const ConnectorPanelValues values =
                connectorPanelValues(document, *findEdge(document, *selection_.edgeId), theme_);
            ConnectorFields& f = *connector_;
            f.id->setText(elidedId(f.id, values.id));
            f.id->setToolTip(qs(values.id));
            f.label->show(qs(values.label), force);
            // The node lists are rebuilt only when a node's name or place in
            // the document changed.
            // Refilled lists lose their choice: only they are shown afresh.
            bool listsRefilled = false;
            if (values.source.options != f.endOptions) {
                f.endOptions = values.source.options;
                fillChoices(static_cast<QComboBox*>(f.source->control()), f.endOptions);
                fillChoices(static_cast<QComboBox*>(f.target->control()), f.endOptions);
                listsRefilled = true;
            }
            // Filling a list leaves its first entry chosen. If the stored source is the third node
            // and the box has the focus, an unforced show would find the stored value equal to
            // lastCommitted and return, leaving the first node on display.
            f.source->show(qs(values.source.value), force || listsRefilled);
            f.target->show(qs(values.target.value), force || listsRefilled);
            showChoice(f.direction, values.direction, force);
            showChoice(f.lineType, values.lineType, force);
            showColour(f.stroke, values.stroke, force);
            showNumber(f.strokeWidth, values.strokeWidth, force);
            f.dashed->show(values.dashed ? QStringLiteral("true") : QStringLiteral("false"), force);
            break;
        }
        case InspectorPanel::Document: {
            const DocumentPanelValues values = documentPanelValues(document);
            DocumentFields& f = *document_;
            // Labels cannot be edited, so they are set directly, without the checks that show
            // makes for typed text.
            f.badge->setText(qs(values.revisionBadge));
            f.title->show(qs(values.title), force);
            f.description->show(qs(values.description), force);
            f.nodes->setText(QString::number(values.nodeCount));
            f.edges->setText(QString::number(values.edgeCount));
            f.groups->setText(QString::number(values.groupCount));
            break;
        }
    }
}

}  // namespace quillory
