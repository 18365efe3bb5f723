/*
 * Reads and writes four kinds of control through one string value, and decides when a stored value
 * may replace what the control holds. show() and showMixed() switch between a plain and a mixed
 * look, with clearMixed() undoing the latter. Each write is bracketed by `updating`, which the
 * inspector tests so as not to commit it.
 */
#include "shell/inspector/InspectorBinding.h"

#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quillory {

InspectorBinding::InspectorBinding(Kind kind, QWidget* control, Change change, QObject* parent)
    : QObject(parent), kind_(kind), control_(control), change_(std::move(change)) {}

// A drop-down with nothing chosen gives an empty string.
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
    // Entering the mixed look empties lastCommitted, so without the mixed_ test a stored empty
    // value would seem already shown and a focused field would stay mixed.
    if (!force && control_->hasFocus() && stored == lastCommitted && !mixed_) return;
    if (mixed_) clearMixed();
    lastCommitted = stored;
    // Equal text is not written again, which would move the cursor. lastCommitted is already
    // updated by then.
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
            // A value that is not among the options gives index -1, so none is chosen.
            combo->setCurrentIndex(combo->findData(stored));
            break;
        }
        case Kind::Check: static_cast<QCheckBox*>(control_)->setChecked(stored == QStringLiteral("true")); break;
    }
    updating = false;
}

void InspectorBinding::showMixed(bool force) {
    if (!force && inFlight > 0) return;
    // A field the person is in keeps its text though the values now differ;
    // one shown mixed already has nothing to redo.
    if (!force && (mixed_ || control_->hasFocus())) return;
    mixed_ = true;
    lastCommitted.clear();
    const QString placeholder =
        QString::fromUtf8(kMixedPlaceholder.data(), static_cast<qsizetype>(kMixedPlaceholder.size()));
    updating = true;
    switch (kind_) {
        case Kind::Line: {
            auto* edit = static_cast<QLineEdit*>(control_);
            edit->clear();
            edit->setPlaceholderText(placeholder);
            break;
        }
        case Kind::Area: {
            auto* edit = static_cast<QPlainTextEdit*>(control_);
            edit->clear();
            edit->setPlaceholderText(placeholder);
            break;
        }
        case Kind::Choice: {
            auto* combo = static_cast<QComboBox*>(control_);
            combo->setPlaceholderText(placeholder);
            combo->setCurrentIndex(-1);
            break;
        }
        // This also makes the box tristate, which clearMixed() has to undo.
        case Kind::Check: static_cast<QCheckBox*>(control_)->setCheckState(Qt::PartiallyChecked); break;
    }
    updating = false;
}

void InspectorBinding::clearMixed() {
    mixed_ = false;
    updating = true;
    switch (kind_) {
        case Kind::Line: static_cast<QLineEdit*>(control_)->setPlaceholderText(QString()); break;
        case Kind::Area: static_cast<QPlainTextEdit*>(control_)->setPlaceholderText(QString()); break;
        case Kind::Choice: static_cast<QComboBox*>(control_)->setPlaceholderText(QString()); break;
        case Kind::Check: {
            auto* box = static_cast<QCheckBox*>(control_);
            // Qt counts a partly checked box as checked. Left so, a stored "true" would equal
            // value() and show() would return early with the box still partly checked.
            box->setCheckState(Qt::Unchecked);
            // Otherwise the person's clicks would cycle through the partly checked state too.
            box->setTristate(false);
            break;
        }
    }
    updating = false;
}

}  // namespace quillory
