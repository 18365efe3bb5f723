#pragma once

// The bar along the window's foot: the store's status line at the left,
// behind a green dot, or a warning mark and the failure colour while it
// reports a failure; the revision and the node and edge counts at the right.
// A failure stays on the line until the person's next action (StatusHold),
// with what was reported meanwhile in the line's tooltip.

#include <QString>

#include "document/Document.h"
#include "shell/look/ShellWidgets.h"
#include "shell/model/StatusHold.h"
#include "store/DocumentStore.h"

class QLabel;

namespace quillory {

inline constexpr int kStatusBarHeight = 28;

class StatusBar : public SurfaceFrame {
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    // The status line and `document`'s revision and counts.
    void setState(const QString& status, StatusKind kind, const Document& document);
    // The person acted in the window: a held failure gives way.
    void personActed();
    // Puts `widget` after the status line; the bar takes it.
    void addAfterStatus(QWidget* widget);

    QString statusText() const;
    bool showsFailure() const;
    QString revisionText() const;
    QString nodeCountText() const;
    QString edgeCountText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showStatusLine();
    void showStatusColour();

    StatusMark* mark_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* revision_ = nullptr;
    QLabel* nodeCount_ = nullptr;
    QLabel* edgeCount_ = nullptr;
    StatusLine line_;
};

}  // namespace quillory
