/*
 * Draws and measures line edits, text areas, non-editable combo boxes and check boxes in one
 * rounded look, and leaves other widgets to the base style. For the first three, painting goes
 * through one outline, computed from the frame settings, the option's rectangle and palette, and
 * the focus state. The size hints and content rectangles use the same inset and padding as that
 * outline, so a change to one has to be carried into the others. Text areas also need work in
 * polish and an event filter, which unpolish takes down again.
 */
#include "shell/look/ControlStyle.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>

#include "shell/look/ShellPalette.h"

namespace quillory {

namespace {

// QLineEdit keeps this much space of its own around its text.
constexpr int kLineEditOwnMarginX = 2;
// Both margins are subtracted wherever the line edit's padding is applied, since the widget adds
// them again itself.
constexpr int kLineEditOwnMarginY = 1;
// QComboBox's size hint already holds this much height beyond the text.
constexpr int kComboOwnHeight = 2;
// Reserved in the size hint as well as in the arrow and edit field rectangles, so the three stay
// in step.
constexpr int kComboArrowWidth = 22;
// The chevron is twice this wide and exactly this tall: 7 by 3.5.
constexpr qreal kArrowHalfWidth = 3.5;
// The check box's box sits this far before its text.
constexpr int kCheckBoxLabelSpacing = 8;
constexpr qreal kCheckBoxRadius = 4;

// Null for an editable combo box and for other widgets, which then fall through to the base style.
// Painting, rectangles and size hint all ask this same question, so a combo box is never painted
// one way and measured another.
const QComboBox* framedComboBox(const QWidget* widget) {
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && !combo->isEditable() ? combo : nullptr;
}

bool isTextArea(const QWidget* widget) {
    return qobject_cast<const QPlainTextEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr;
}

bool hasFocus(const QStyleOption& option) { return option.state.testFlag(QStyle::State_HasFocus); }

}  // namespace

// The ring's 2 and the 1 px border make an inset of 3 on each side.
ControlFrame inspectorControlFrame() { return ControlFrame{7, 2, 8, 7}; }

// With no ring width the inset is just the 1 px border, and focus shows only as an accent-coloured
// frame.
ControlFrame appearanceControlFrame() { return ControlFrame{6, 0, 8, 0}; }

// With a ring width of 2, a 100 by 30 rectangle gives a box inset by 2.5, so 95 by 25; its border
// covers the pixel from 2 to 3, just inside the ring's room.
ControlOutline controlOutline(const ControlFrame& frame, const QRect& rect, const QPalette& palette, bool focused) {
    ControlOutline outline;
    // The 1 px frame is stroked on the half pixel so it stays sharp.
    const qreal edge = frame.ringWidth + 0.5;
    outline.box = QRectF(rect).adjusted(edge, edge, -edge, -edge);
    outline.radius = frame.radius;
    outline.fill = surface2Color(palette);
    outline.frame = focused ? accentColor(palette) : borderColor(palette);
    // The ring stays unset when there is no room for it, and the painter then skips the band.
    if (focused && frame.ringWidth > 0) outline.ring = accentSoftColor(palette);
    outline.ringWidth = frame.ringWidth;
    return outline;
}

void paintControlOutline(QPainter& painter, const ControlOutline& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (outline.ring) {
        // The ring fills the band outside the frame, following its corners.
        const qreal width = outline.ringWidth;
        // Two nested rounded rectangles under the odd-even rule fill only the space between them.
        // The outer one grows the box by the ring width plus half a pixel, back to the control's
        // full rectangle; the inner one follows the border's outer edge.
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addRoundedRect(outline.box.adjusted(-width - 0.5, -width - 0.5, width + 0.5, width + 0.5),
                            outline.radius + width, outline.radius + width);
        band.addRoundedRect(outline.box.adjusted(-0.5, -0.5, 0.5, 0.5), outline.radius, outline.radius);
        painter.fillPath(band, *outline.ring);
    }
    painter.setPen(QPen(outline.frame, 1));
    painter.setBrush(outline.fill);
    // The pen is centred on the path, so a radius smaller by half a pixel gives the border's outer
    // edge the full radius, matching the ring's inner edge.
    painter.drawRoundedRect(outline.box, outline.radius - 0.5, outline.radius - 0.5);
    painter.restore();
}

// Without a base style argument the proxy wraps the default style. The parent, if given, deletes
// this object, because a widget does not take ownership of the style set on it.
ControlStyle::ControlStyle(const ControlFrame& frame, QObject* parent) : QProxyStyle(), frame_(frame) {
    setParent(parent);
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) &&
        qobject_cast<const QLineEdit*>(widget) != nullptr) {
        // The panel's outline already includes the frame, so a separate request for the frame is
        // swallowed; passing it on would draw the base style's frame over the rounded one.
        if (element == PE_PanelLineEdit) {
            paintControlOutline(*painter, controlOutline(frame_, option->rect, option->palette, hasFocus(*option)));
        }
        return;
    }
    if (element == PE_IndicatorCheckBox && qobject_cast<const QCheckBox*>(widget) != nullptr) {
        // A small rounded box; checked, it fills with the accent and shows
        // a tick in the accent's text colour.
        const bool checked = option->state.testFlag(State_On);
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            QPen(checked || hasFocus(*option) ? accentColor(option->palette) : borderColor(option->palette), 1));
        painter->setBrush(checked ? accentColor(option->palette) : surface2Color(option->palette));
        painter->drawRoundedRect(box, kCheckBoxRadius, kCheckBoxRadius);
        if (checked) {
            // The tick's points are fractions of the box, so it scales with the indicator. A 16 by
            // 16 indicator at the origin has a 15 wide box from 0.5, and the tick runs from (4.25,
            // 8.3) through (6.95, 11) to (11.9, 5.3).
            const QPointF tick[] = {box.topLeft() + QPointF(box.width() * 0.25, box.height() * 0.52),
                                    box.topLeft() + QPointF(box.width() * 0.43, box.height() * 0.70),
                                    box.topLeft() + QPointF(box.width() * 0.76, box.height() * 0.32)};
            painter->setPen(QPen(option->palette.color(QPalette::HighlightedText), 1.6, Qt::SolidLine, Qt::RoundCap,
                                 Qt::RoundJoin));
            painter->drawPolyline(tick, 3);
        }
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // Text areas are framed widgets, so their box is painted when the frame is drawn, behind the
    // viewport.
    if (element == CE_ShapedFrame && isTextArea(widget)) {
        paintControlOutline(*painter, controlOutline(frame_, option->rect, option->palette, hasFocus(*option)));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (control != CC_ComboBox || framedComboBox(widget) == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    paintControlOutline(*painter, controlOutline(frame_, option->rect, option->palette, hasFocus(*option)));
    // A small chevron in the muted colour.
    const QPointF centre = QRectF(subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget)).center();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(mutedColor(option->palette), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF chevron[] = {centre + QPointF(-kArrowHalfWidth, -kArrowHalfWidth / 2),
                               centre + QPointF(0, kArrowHalfWidth / 2),
                               centre + QPointF(kArrowHalfWidth, -kArrowHalfWidth / 2)};
    painter->drawPolyline(chevron, 3);
    painter->restore();
}

QRect ControlStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    if (element == SE_CheckBoxContents && qobject_cast<const QCheckBox*>(widget) != nullptr) {
        QRect contents = QProxyStyle::subElementRect(element, option, widget);
        // QRect's right() is the last pixel inside, hence the 1: an indicator covering 0 to 15
        // puts the label at 24.
        contents.setLeft(subElementRect(SE_CheckBoxIndicator, option, widget).right() + 1 + kCheckBoxLabelSpacing);
        return contents;
    }
    if (element == SE_LineEditContents && qobject_cast<const QLineEdit*>(widget) != nullptr) {
        // In the inspector this is 3 + 8 - 2 = 9; the line edit's own 2 then brings the text to
        // 11, which is inset plus padding.
        const int x = inset() + frame_.paddingX - kLineEditOwnMarginX;
        const int y = inset() + frame_.paddingY - kLineEditOwnMarginY;
        return option->rect.adjusted(x, y, -x, -y);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect ControlStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const {
    if (control == CC_ComboBox && framedComboBox(widget) != nullptr) {
        const QRect rect = option->rect;
        switch (part) {
            case SC_ComboBoxArrow:
                // The 1 again allows for right() being inclusive. In a 100 wide control with inset
                // 3 the arrow covers 75 to 96, leaving 3 pixels for border and ring.
                return QRect(rect.right() - inset() - kComboArrowWidth + 1, rect.top() + inset(), kComboArrowWidth,
                             rect.height() - 2 * inset());
            case SC_ComboBoxEditField:
                // Ends where the arrow begins: in the same 100 wide control the text may use 11 to
                // 74.
                return rect.adjusted(inset() + frame_.paddingX, inset(), -(inset() + kComboArrowWidth), -inset());
            case SC_ComboBoxFrame: return rect;
            default: break;
        }
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
}

QSize ControlStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    if (type == CT_LineEdit && qobject_cast<const QLineEdit*>(widget) != nullptr) {
        // Adds exactly what the contents rectangle takes away on both sides, so text that fits the
        // hint is not cut. The inspector's frame adds 18 each way.
        return size + QSize(2 * (inset() + frame_.paddingX - kLineEditOwnMarginX),
                            2 * (inset() + frame_.paddingY - kLineEditOwnMarginY));
    }
    if (type == CT_ComboBox && framedComboBox(widget) != nullptr) {
        // The inspector's frame adds 44 in width, while the edit field gives up 36; the remaining
        // 8 is the padding between text and arrow.
        return size + QSize(2 * (inset() + frame_.paddingX) + kComboArrowWidth,
                            2 * (inset() + frame_.paddingY) - kComboOwnHeight);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int ControlStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // A text area's frame is the ring's room and the 1 px border.
    if (metric == PM_DefaultFrameWidth && isTextArea(widget)) return inset();
    if (metric == PM_CheckBoxLabelSpacing && qobject_cast<const QCheckBox*>(widget) != nullptr) {
        return kCheckBoxLabelSpacing;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ControlStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
        // The box is painted by the frame; a filled viewport would square
        // off its rounded corners.
        area->viewport()->setAutoFillBackground(false);
        // The document margin applies on all four sides, so a plain text area uses the vertical
        // padding horizontally too and ignores paddingX.
        area->document()->setDocumentMargin(frame_.paddingY);
    }
    // A text area's frame shows focus, but nothing repaints it on a focus
    // change by itself.
    if (isTextArea(widget)) widget->installEventFilter(this);
}

void ControlStyle::unpolish(QWidget* widget) {
    if (isTextArea(widget)) {
        // Without this the style would go on receiving the widget's events after another style has
        // replaced it.
        widget->removeEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) area->viewport()->setAutoFillBackground(true);
    }
    QProxyStyle::unpolish(widget);
}

// Only schedules a repaint; the event itself is passed on, so focus handling in the widget is
// unchanged.
bool ControlStyle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) widget->update();
    }
    return QProxyStyle::eventFilter(watched, event);
}

// The search covers descendants at any depth but not `root` itself, and only those that exist now,
// so controls added later need another call. They all share the one `style`, which must outlive
// its use by them.
void applyControlStyle(QWidget* root, ControlStyle* style) {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) != nullptr || isTextArea(widget) || framedComboBox(widget) != nullptr ||
            qobject_cast<QCheckBox*>(widget) != nullptr) {
            widget->setStyle(style);
        }
    }
}

}  // namespace quillory
