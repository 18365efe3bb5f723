#include "shell/EditorShell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "canvas/CanvasView.h"
#include "document/FileNames.h"

namespace quillory {
namespace {

constexpr int kTopBarHeight = 72;
constexpr int kStatusBarHeight = 28;
constexpr int kFileNameMaxWidth = 180;

QLabel* label(const QString& objectName, QWidget* parent) {
    auto* widget = new QLabel(parent);
    widget->setObjectName(objectName);
    return widget;
}

QString elided(const QLabel& target, const QString& text, int width) {
    return target.fontMetrics().elidedText(text, Qt::ElideRight, width);
}

}  // namespace

std::string shellFileName(const std::optional<std::string>& filePath, bool dirty) {
    std::string name =
        displayFileName(filePath ? std::optional<std::string_view>(*filePath) : std::optional<std::string_view>());
    if (dirty) name += " \u2022";
    return name;
}

EditorShell::EditorShell(DocumentStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("editorShell"));

    auto* topBar = new QFrame(this);
    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFixedHeight(kTopBarHeight);
    topBar->setStyleSheet(QStringLiteral("#topBar { background: #ffffff; border-bottom: 1px solid #d8dee8; }"));
    auto* brandMark = label(QStringLiteral("brandMark"), topBar);
    brandMark->setText(QStringLiteral("QL"));
    brandMark->setAlignment(Qt::AlignCenter);
    brandMark->setFixedSize(34, 34);
    brandMark->setStyleSheet(
        QStringLiteral("background: #2563eb; color: white; border-radius: 9px; font-size: 12px; font-weight: 800;"));
    auto* brandName = label(QStringLiteral("brandName"), topBar);
    brandName->setText(QStringLiteral("Quillory"));
    brandName->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #172033;"));
    fileName_ = label(QStringLiteral("fileName"), topBar);
    fileName_->setStyleSheet(QStringLiteral("font-size: 11px; color: #687386;"));
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(0);
    brandText->addWidget(brandName);
    brandText->addWidget(fileName_);
    documentTitle_ = label(QStringLiteral("documentTitle"), topBar);
    documentTitle_->setStyleSheet(QStringLiteral("font-size: 13px; color: #172033;"));
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(18, 0, 18, 0);
    topLayout->setSpacing(10);
    topLayout->addWidget(brandMark);
    topLayout->addLayout(brandText);
    topLayout->addSpacing(24);
    topLayout->addWidget(documentTitle_, 1);

    auto* workspace = new QFrame(this);
    workspace->setObjectName(QStringLiteral("workspace"));
    workspace->setStyleSheet(QStringLiteral("#workspace { background: #f6f8fb; }"));
    canvas_ = new CanvasView(store_, workspace);
    auto* workspaceLayout = new QVBoxLayout(workspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    workspaceLayout->addWidget(canvas_);

    auto* statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFixedHeight(kStatusBarHeight);
    statusBar->setStyleSheet(
        QStringLiteral("#statusBar { background: #ffffff; border-top: 1px solid #d8dee8; } QLabel { font-size: 10px; "
                       "color: #687386; }"));
    auto* dot = label(QStringLiteral("statusDot"), statusBar);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background: #22c55e; border-radius: 3px;"));
    status_ = label(QStringLiteral("statusText"), statusBar);
    revision_ = label(QStringLiteral("revision"), statusBar);
    nodeCount_ = label(QStringLiteral("nodeCount"), statusBar);
    edgeCount_ = label(QStringLiteral("edgeCount"), statusBar);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(12, 0, 12, 0);
    statusLayout->setSpacing(10);
    statusLayout->addWidget(dot);
    statusLayout->addWidget(status_);
    statusLayout->addStretch(1);
    statusLayout->addWidget(revision_);
    statusLayout->addWidget(nodeCount_);
    statusLayout->addWidget(edgeCount_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addWidget(workspace, 1);
    layout->addWidget(statusBar);

    connect(&store_, &DocumentStore::stateChanged, this, [this] { refresh(); });
    refresh();
}

QString EditorShell::fileNameText() const { return fileName_->toolTip(); }
QString EditorShell::documentTitleText() const { return documentTitle_->text(); }
QString EditorShell::statusText() const { return status_->text(); }
QString EditorShell::revisionText() const { return revision_->text(); }
QString EditorShell::nodeCountText() const { return nodeCount_->text(); }
QString EditorShell::edgeCountText() const { return edgeCount_->text(); }

void EditorShell::refresh() {
    const Document& document = store_.document();
    const QString fileName = QString::fromStdString(shellFileName(store_.filePath(), store_.dirty()));
    // The full name stays available as the tool tip when the label cuts it.
    fileName_->setToolTip(fileName);
    fileName_->setText(elided(*fileName_, fileName, kFileNameMaxWidth));
    documentTitle_->setText(QString::fromStdString(document.title));
    status_->setText(QString::fromStdString(store_.status()));
    revision_->setText(QStringLiteral("Revision ") + QString::number(document.revision));
    nodeCount_->setText(QString::number(document.nodes.size()) + QStringLiteral(" nodes"));
    edgeCount_->setText(QString::number(document.edges.size()) + QStringLiteral(" edges"));
}

}  // namespace quillory
