/*
 * Passes each store report through the hold rules and shows the line that results. setState() and
 * personActed() replace line_, and showStatusLine() then copies it to the label, the mark and both
 * tooltips. The revision and the counts skip the hold and go straight to their labels.
 */
#include "shell/window/StatusBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <utility>

namespace quillory {

StatusBar::StatusBar(QWidget* parent) : SurfaceFrame(SurfaceFrame::Fill::Surface, Qt::TopEdge, parent) {
    setObjectName(QStringLiteral("statusBar"));
    setFixedHeight(kStatusBarHeight);
    status_ = shellLabel(QStringLiteral("statusText"), this, 10, true);
    revision_ = shellLabel(QStringLiteral("revision"), this, 10, true);
    nodeCount_ = shellLabel(QStringLiteral("nodeCount"), this, 10, true);
    edgeCount_ = shellLabel(QStringLiteral("edgeCount"), this, 10, true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 1, 12, 0);
    layout->setSpacing(10);
    mark_ = new StatusMark(this);
    layout->addWidget(mark_);
    layout->addWidget(status_);
    layout->addStretch(1);
    layout->addWidget(revision_);
    layout->addWidget(nodeCount_);
    layout->addWidget(edgeCount_);
}

// The numbers follow `document` even while an older failure is held on the line, so the text at
// the left may be older than the counts at the right.
void StatusBar::setState(const QString& status, StatusKind kind, const Document& document) {
    line_ = statusReported(std::move(line_), StatusReport{status.toStdString(), kind == StatusKind::Failure});
    showStatusLine();
    revision_->setText(QStringLiteral("Revision ") + QString::number(document.revision));
    nodeCount_->setText(QString::number(document.nodes.size()) + QStringLiteral(" nodes"));
    edgeCount_->setText(QString::number(document.edges.size()) + QStringLiteral(" edges"));
}

void StatusBar::personActed() {
    if (!line_.held) return;
    // The qualified name reaches the free function, which this method's own name would otherwise
    // hide.
    line_ = quillory::personActed(std::move(line_));
    showStatusLine();
}

void StatusBar::showStatusLine() {
    status_->setText(QString::fromStdString(line_.shown.text));
    // Has to come before showStatusColour(), which reads the failure back from the mark.
    mark_->setFailed(line_.shown.failure);
    const QString missed = QString::fromStdString(missedReportsText(line_));
    status_->setToolTip(missed);
    mark_->setToolTip(missed);
    showStatusColour();
}

// Starts from the bar's palette, not the label's, so colours set under the previous theme are not
// carried over. Only the label's palette is written, so this does not set off the bar's own
// changeEvent() again.
void StatusBar::showStatusColour() {
    // A failure reads in its own colour; anything else in the muted one.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, mark_->failed() ? failureColor(colors) : mutedColor(colors));
    status_->setForegroundRole(QPalette::WindowText);
    status_->setPalette(colors);
}

void StatusBar::changeEvent(QEvent* event) {
    SurfaceFrame::changeEvent(event);
    // The theme switched: the failure colour follows it.
    if (event->type() == QEvent::PaletteChange) showStatusColour();
}

// The cast holds because the constructor installs a QHBoxLayout. Each widget goes directly behind
// the status text, so a second one lands in front of the first.
void StatusBar::addAfterStatus(QWidget* widget) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    widget->setParent(this);
    row->insertWidget(row->indexOf(status_) + 1, widget);
}

// These read the widgets, so statusText() gives the line as shown, which may be a held failure and
// not the latest report.
QString StatusBar::statusText() const { return status_->text(); }
bool StatusBar::showsFailure() const { return mark_->failed(); }
QString StatusBar::revisionText() const { return revision_->text(); }
QString StatusBar::nodeCountText() const { return nodeCount_->text(); }
QString StatusBar::edgeCountText() const { return edgeCount_->text(); }

}  // namespace quillory
