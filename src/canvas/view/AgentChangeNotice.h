#pragma once

// The brief notice over the canvas that an agent changed something out of
// sight, with a "Show" button that brings it into view. It goes by itself
// after a few seconds, or when shown.

#include <QWidget>

#include "canvas/model/ThemePalette.h"

class QLabel;
class QPushButton;
class QTimer;

namespace quillory {

class AgentChangeNotice : public QWidget {
    Q_OBJECT

public:
    // How long the notice stays unless the person acts on it.
    static constexpr int kShownMs = 8000;

    explicit AgentChangeNotice(QWidget* parent = nullptr);
    void setAppTheme(ResolvedTheme theme);
    // Shows the notice (again) for kShownMs, centred near the bottom of `area`.
    void announce(QRect area);
    QPushButton* showButton() const { return show_; }
    QString text() const;

Q_SIGNALS:
    void showRequested();

private:
    QLabel* text_ = nullptr;
    QPushButton* show_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace quillory
