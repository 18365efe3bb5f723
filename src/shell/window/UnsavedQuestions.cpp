/*
 * Builds each question as a message box on the stack, runs it modally and maps the button pressed
 * to an enum value. Nothing is saved or discarded here.
 */
#include "shell/window/UnsavedQuestions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace quillory {
namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

UnsavedAnswer askAboutUnsavedChanges(QWidget* parent, std::string_view text, const QString& objectName) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillory"), qs(text),
                    QMessageBox::Save | QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return UnsavedAnswer::Save;
        case QMessageBox::Ok: return UnsavedAnswer::Discard;
        // Escape and closing the box count as its Cancel button, so they arrive here too and no
        // work is lost by dismissing the question.
        default: return UnsavedAnswer::Cancel;
    }
}

ConflictSaveAnswer askAboutSavingOverConflict(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillory"), qs(kSaveOverConflictQuestion),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("saveOverConflictQuestion"));
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replace"));
    QPushButton* saveAs = box.addButton(QString::fromUtf8("Save As\u2026"), QMessageBox::AcceptRole);
    saveAs->setObjectName(QStringLiteral("saveAs"));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // The result of exec() is ignored because it is an opaque value for custom buttons. The
    // pressed button is compared by pointer instead, while the box that owns the buttons is still
    // alive.
    box.exec();
    if (box.clickedButton() == replace) return ConflictSaveAnswer::Replace;
    if (box.clickedButton() == saveAs) return ConflictSaveAnswer::SaveAs;
    return ConflictSaveAnswer::Cancel;
}

}  // namespace quillory
