#pragma once

// The small painted widgets the shell is built from. Each draws with the
// colours of the palette it inherits, so the theme switch reaches them with
// the shell's palette.

#include <string_view>

#include <QAbstractButton>
#include <QWidget>

#include "canvas/paint/InterfaceIcons.h"
#include "shell/look/ShellPalette.h"

class QLabel;
class QPainter;

namespace quillory {

// A UTF-8 text of the shell's rules as Qt text.
QString shellText(std::string_view text);

// A label in the shell's font at `pixelSize`, in the muted colour if asked.
QLabel* shellLabel(const QString& objectName, QWidget* parent, int pixelSize, bool muted = false);

// The soft shadow a bar casts on what lies below its lower edge: a thin
// strip laid over the widgets beneath, letting the mouse through. Its
// owner places it at the casting edge.
class EdgeShadow : public QWidget {
    Q_OBJECT

public:
    EdgeShadow(const BoxShadow& shadow, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoxShadow shadow_;
};

// A plain area filled with the surface, surface-2 or window colour, with
// 1 px border-coloured lines on the chosen sides.
class SurfaceFrame : public QWidget {
    Q_OBJECT

public:
    enum class Fill { Surface, Surface2, Window };

    SurfaceFrame(Fill fill, Qt::Edges borders, QWidget* parent = nullptr);
    // Rounds the corners of a frame bordered on all sides.
    void setCornerRadius(int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fill fill_;
    Qt::Edges borders_;
    int cornerRadius_ = 0;
};

// A frameless button that draws its icon above its caption (toolbar) or
// alone (palette); the label is also its tooltip and accessible name. A
// toolbar button of a narrow window may hide its caption.
class ShellToolButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { Toolbar, Palette };

    ShellToolButton(Kind kind, InterfaceIcon icon, const QString& label, QWidget* parent = nullptr);

    InterfaceIcon icon() const { return icon_; }
    void setCaptionShown(bool shown);
    // A toolbar button's width with and without its caption.
    int captionedWidth() const;
    int compactWidth() const;
    bool captionShown() const { return captionShown_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The narrow window's smaller minimum width.
    void setMinimumButtonWidth(int width);
    // Sets a palette button apart from the buttons below it: flatter lower
    // corners and a lower edge in the border colour.
    void setSeparatedBelow(bool separated);
    bool separatedBelow() const { return separatedBelow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind kind_;
    InterfaceIcon icon_;
    bool captionShown_ = true;
    int minimumWidth_;
    bool hovered_ = false;
    bool separatedBelow_ = false;
};

// The brand's 34 × 34 square holding "QL".
class BrandMark : public QWidget {
    Q_OBJECT

public:
    explicit BrandMark(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The status bar's mark: a 6 px round green dot for a status that reports
// something done, a warning triangle in the failure colour for a failure.
class StatusMark : public QWidget {
    Q_OBJECT

public:
    explicit StatusMark(QWidget* parent = nullptr);
    void setFailed(bool failed);
    bool failed() const { return failed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool failed_ = false;
};

// A button of the conflict bar: button colour, a 1 px frame, 6 px corners.
class BarButton : public QAbstractButton {
    Q_OBJECT

public:
    BarButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillory

namespace quillory {

// The custom background's colour picker: a 30 × 30 swatch.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace quillory

namespace quillory {

// A small rounded tag: accent text on the soft accent colour.
class Badge : public QWidget {
    Q_OBJECT

public:
    explicit Badge(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

}  // namespace quillory
