/*
 * Builds a floating bar of arranging buttons over the canvas and keeps its visibility, contents
 * and position up to date. The constructor makes the buttons from a table and the shared actions,
 * then observes the selection. Each selection change runs follow, which refits and centres the bar
 * before showing it; a viewport resize refits it while it is visible. Buttons that don't fit are
 * hidden and their actions listed in the More menu instead.
 */
#include "shell/window/ArrangeBar.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "canvas/view/CanvasView.h"
#include "shell/model/ArrangeBarFit.h"
#include "shell/window/EditCommandActions.h"

namespace quillory {

namespace {

constexpr int kTopMargin = 10;
// The least room left between the bar and the canvas's sides.
constexpr int kSideMargin = 8;
constexpr int kPadding = 6;
constexpr int kSpacing = 2;
constexpr int kGroupGap = 10;

struct BarButton {
    EditCommand command;
    const char* shortLabel;
    bool separatorBefore;
};

// Bar order, which is also the order of giving way: fit hides from the end, so the aligns stay
// longest.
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
    row->setContentsMargins(kPadding, 4, kPadding, 4);
    row->setSpacing(kSpacing);
    const auto makeGap = [this, row] {
        auto* gap = new QWidget(this);
        gap->setFixedSize(kGroupGap, 1);
        row->addWidget(gap);
        return gap;
    };
    for (const BarButton& entry : kButtons) {
        QAction* action = actions.action(entry.command);
        if (!action) continue;
        // The first button made never gets a gap, whatever its table entry says, so the bar can't
        // start with an empty space.
        QWidget* gap = entry.separatorBefore && !entries_.empty() ? makeGap() : nullptr;
        auto* button = new QToolButton(this);
        // Must come before setText, since it fills the button from the action, text included.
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
        entries_.push_back({action, button, gap});
    }
    moreGap_ = makeGap();
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("arrangeMoreButton"));
    more_->setText(QStringLiteral("More"));
    more_->setToolTip(QStringLiteral("More arranging commands"));
    more_->setAutoRaise(true);
    more_->setPopupMode(QToolButton::InstantPopup);
    moreMenu_ = new QMenu(more_);
    moreMenu_->setObjectName(QStringLiteral("arrangeMoreMenu"));
    more_->setMenu(moreMenu_);
    row->addWidget(more_);
    viewport_ = canvas_.viewport();
    viewport_->installEventFilter(this);
    observer_ = session_.selection().observe([this] { follow(); });
    // Sets the starting state, as the observer runs only on later changes.
    follow();
}

// The callback captures this, so it must be gone before the bar is; the session therefore has to
// be alive here.
ArrangeBar::~ArrangeBar() { session_.selection().unobserve(observer_); }

void ArrangeBar::follow() {
    const SelectionModel& selection = session_.selection();
    // One selected node shows nothing, while a single selected group is enough.
    const bool show = selection.nodeIds().size() >= 2 || !selection.groupIds().empty();
    if (show) {
        // The order matters: fit settles the width that place centres by.
        fit();
        place();
        raise();
    }
    setVisible(show);
}

// Measures every button, hidden ones included, asks arrangeBarShown how many leading buttons to
// keep, and rebuilds the More menu from the rest. Starting from the full list each time lets
// buttons return when the canvas widens.
void ArrangeBar::fit() {
    ArrangeBarMeasure measure;
    for (const Entry& entry : entries_) {
        measure.buttons.push_back(entry.button->sizeHint().width());
        measure.startsGroup.push_back(entry.gap != nullptr);
    }
    measure.spacing = kSpacing;
    // A gap is an item of the row itself, so it costs its own width and one more spacing: 10 + 2 =
    // 12 pixels.
    measure.groupGap = kGroupGap + kSpacing;
    measure.padding = 2 * kPadding;
    measure.moreButton = more_->sizeHint().width();
    // Both side margins come off first: a viewport 600 wide leaves 600 - 16 = 584 for the bar.
    const std::size_t shown = arrangeBarShown(measure, canvas_.viewport()->width() - 2 * kSideMargin);

    // The shared actions belong elsewhere and survive this; only the separators, which the menu
    // owns, are deleted.
    moreMenu_->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const bool onBar = i < shown;
        entry.button->setVisible(onBar);
        if (entry.gap) entry.gap->setVisible(onBar);
        if (onBar) continue;
        // The menu keeps the bar's groups apart with lines.
        if (entry.gap && !moreMenu_->isEmpty()) moreMenu_->addSeparator();
        moreMenu_->addAction(entry.action);
    }
    const bool overflow = shown < entries_.size();
    // With no button left on the bar, More stands alone and needs no gap before it.
    moreGap_->setVisible(overflow && shown > 0);
    more_->setVisible(overflow);
    // Recomputes the layout at once after the visibility changes, so that adjustSize works from
    // the new set of buttons.
    layout()->activate();
    adjustSize();
}

void ArrangeBar::place() {
    const QRect area = canvas_.viewport()->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + kTopMargin);
}

bool ArrangeBar::eventFilter(QObject* watched, QEvent* event) {
    // The viewport, not the canvas: it has its new size by its own resize.
    // Compared by pointer alone: the canvas may be going when its viewport is.
    if (event->type() == QEvent::Resize && watched == viewport_ && isVisible()) {
        fit();
        place();
    }
    // The resize is only watched, never consumed, so the viewport still handles it.
    return false;
}

void ArrangeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace quillory
