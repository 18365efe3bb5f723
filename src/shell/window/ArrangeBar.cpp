#include "shell/window/ArrangeBar.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "canvas/view/CanvasView.h"
#include "shell/window/EditCommandActions.h"

namespace quillory {

namespace {

constexpr int kTopMargin = 10;

struct BarButton {
    EditCommand command;
    const char* shortLabel;
    bool separatorBefore;
};

constexpr BarButton kButtons[] = {
    {EditCommand::AlignLeft, "Left", false},
    {EditCommand::AlignCentre, "Centre", false},
    {EditCommand::AlignRight, "Right", false},
    {EditCommand::AlignTop, "Top", true},
    {EditCommand::AlignMiddle, "Middle", false},
    {EditCommand::AlignBottom, "Bottom", false},
    {EditCommand::DistributeHorizontally, "Spread \u2194", true},
    {EditCommand::DistributeVertically, "Spread \u2195", false},
    {EditCommand::BringToFront, "Front", true},
    {EditCommand::SendToBack, "Back", false},
    {EditCommand::Group, "Group", true},
    {EditCommand::Ungroup, "Ungroup", false},
};

}  // namespace

ArrangeBar::ArrangeBar(CanvasView& canvas, EditorSession& session, EditCommandActions& actions)
    : QWidget(&canvas), canvas_(canvas), session_(session) {
    setObjectName(QStringLiteral("arrangeBar"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    for (const BarButton& entry : kButtons) {
        QAction* action = actions.action(entry.command);
        if (!action) continue;
        if (entry.separatorBefore) row->addSpacing(10);
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        // The short label on the button; the action's own text and shortcut
        // in its tooltip.
        button->setText(QString::fromUtf8(entry.shortLabel));
        button->setToolTip(action->toolTip());
        button->setAutoRaise(true);
        button->setObjectName(QString::fromLatin1(editCommandObjectName(entry.command)) + QStringLiteral("Button"));
        connect(action, &QAction::changed, button, [button, label = QString::fromUtf8(entry.shortLabel)] {
            // setDefaultAction copies the action's text on every change.
            button->setText(label);
        });
        row->addWidget(button);
    }
    canvas_.installEventFilter(this);
    observer_ = session_.selection().observe([this] { follow(); });
    follow();
}

ArrangeBar::~ArrangeBar() { session_.selection().unobserve(observer_); }

void ArrangeBar::follow() {
    const SelectionModel& selection = session_.selection();
    const bool show = selection.nodeIds().size() >= 2 || !selection.groupIds().empty();
    if (show) {
        adjustSize();
        place();
        raise();
    }
    setVisible(show);
}

void ArrangeBar::place() {
    const QRect area = canvas_.viewport()->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + kTopMargin);
}

bool ArrangeBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &canvas_ && event->type() == QEvent::Resize && isVisible()) place();
    return false;
}

void ArrangeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace quillory
