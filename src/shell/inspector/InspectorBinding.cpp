#include "shell/inspector/InspectorBinding.h"

#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quillory {

InspectorBinding::InspectorBinding(Kind kind, QWidget* control, Change change, QObject* parent)
    : QObject(parent), kind_(kind), control_(control), change_(std::move(change)) {}

QString InspectorBinding::value() const {
    switch (kind_) {
        case Kind::Line: return static_cast<QLineEdit*>(control_)->text();
        case Kind::Area: return static_cast<QPlainTextEdit*>(control_)->toPlainText();
        case Kind::Choice: return static_cast<QComboBox*>(control_)->currentData().toString();
        case Kind::Check:
            return static_cast<QCheckBox*>(control_)->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

void InspectorBinding::show(const QString& stored, bool force) {
    if (!force && inFlight > 0) return;
    if (!force && control_->hasFocus() && stored == lastCommitted) return;
    lastCommitted = stored;
    if (value() == stored) return;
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
            combo->setCurrentIndex(combo->findData(stored));
            break;
        }
        case Kind::Check: static_cast<QCheckBox*>(control_)->setChecked(stored == QStringLiteral("true")); break;
    }
    updating = false;
}

}  // namespace quillory
