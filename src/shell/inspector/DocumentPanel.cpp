/*
 * Shows the document's own properties: two editable texts, a revision badge, three counters and a
 * hint. An edit of the title or description becomes a SelectionCommit holding one change, built
 * from the document the store has at that moment. The badge and counters are plain output with no
 * binding, and they stay blank until showValues first sets them.
 */
#include "shell/inspector/DocumentPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/inspector/InspectorBinding.h"
#include "shell/inspector/InspectorLayout.h"
#include "shell/inspector/model/InspectorChanges.h"
#include "shell/look/ShellPalette.h"
#include "shell/look/ShellWidgets.h"

namespace quillory {
namespace {

// In pixels, and tied to the text size of 12 given to the hint label below: 12 times 1.5 is 18.
// Change both together.
constexpr int kHintLineHeight = 18;

}  // namespace

DocumentPanel::DocumentPanel(const DocumentStore& store) {
    setObjectName(QStringLiteral("documentPanel"));
    badge_ = new Badge(this);
    badge_->setObjectName(QStringLiteral("revisionBadge"));
    QVBoxLayout* layout = headedColumn(this, panelHeading(kDocumentHeading, badge_, this));

    auto* title = new QLineEdit(this);
    title->setObjectName(QStringLiteral("Title"));
    title->setFont(shellFont(12));
    // The store is captured by reference and asked for its document on each edit, so a change is
    // never built from the document as it was when the panel was made.
    title_ = new InspectorBinding(
        InspectorBinding::Kind::Line, title,
        [&store](const std::string& text) { return selectionCommit({titleChange(store.document(), text)}); }, this);
    layout->addWidget(captionedField(QStringLiteral("Title"), title, this));
    auto* description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("Description"));
    description->setFont(shellFont(12));
    description->setMinimumHeight(70);
    description->setMaximumHeight(110);
    // By default Tab types a tab character into a QPlainTextEdit; here it moves on to the next
    // field, as it does from the title.
    description->setTabChangesFocus(true);
    description_ = new InspectorBinding(
        InspectorBinding::Kind::Area, description,
        [&store](const std::string& text) {
            return selectionCommit({documentDescriptionChange(store.document(), text)});
        },
        this);
    layout->addWidget(captionedField(QStringLiteral("Description"), description, this));

    auto* counters = new QWidget(this);
    auto* row = new QHBoxLayout(counters);
    row->setContentsMargins(kFieldRing, 8, kFieldRing, 0);
    row->setSpacing(6);
    // Builds one framed box with a number above its caption and returns only the number label, the
    // one part that changes later. Each box is added with stretch 1, so the three share the row
    // evenly.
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
    nodes_ = counter(QStringLiteral("Nodes"), QStringLiteral("nodeCounter"));
    edges_ = counter(QStringLiteral("Edges"), QStringLiteral("edgeCounter"));
    groups_ = counter(QStringLiteral("Groups"), QStringLiteral("groupCounter"));
    layout->addWidget(counters);
    auto* hint = mutedLabel(QString(), 12, this);
    hint->setObjectName(QStringLiteral("hint"));
    // Lines 1.5 times the text size apart.
    hint->setTextFormat(Qt::RichText);
    // The label reads its text as HTML, so the hint is escaped to keep characters such as < or &
    // from being taken as markup. It is also inserted last, so a percent sign in it is not
    // mistaken for a place marker.
    hint->setText(QStringLiteral("<div style=\"line-height: %1px\">%2</div>")
                      .arg(kHintLineHeight)
                      .arg(inspectorText(kDocumentHint).toHtmlEscaped()));
    // Gives assistive tools the plain hint without the surrounding div.
    hint->setAccessibleName(inspectorText(kDocumentHint));
    hint->setWordWrap(true);
    hint->setContentsMargins(kFieldRing, 0, kFieldRing, 0);
    // 18 from the counters to the hint.
    layout->addSpacing(18 - layout->spacing());
    layout->addWidget(hint);
    layout->addStretch(1);

    // Only the two editable fields have bindings to list.
    bindings_ = {title_, description_};
}

// The force flag reaches only the two bindings; the badge and the counters are overwritten on
// every call.
void DocumentPanel::showValues(const DocumentPanelValues& values, bool force) {
    badge_->setText(QString::fromStdString(values.revisionBadge));
    title_->show(QString::fromStdString(values.title), force);
    description_->show(QString::fromStdString(values.description), force);
    nodes_->setText(QString::number(values.nodeCount));
    edges_->setText(QString::number(values.edgeCount));
    groups_->setText(QString::number(values.groupCount));
}

}  // namespace quillory
