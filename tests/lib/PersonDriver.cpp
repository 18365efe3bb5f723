// The real editor program with a scripted person at its window: the same
// start-up as quillory (agent server, discovery file, single instance,
// crash recovery), and a person who acts only through real mouse and key
// events sent to the real widgets.
//
// The person takes one JSON command a line on standard input and answers
// each with one JSON line on standard output:
//   {"do":"drag","node":ID,"dx":X,"dy":Y}      drags the node by canvas units
//   {"do":"type","node":ID,"text":T}          clicks the node, then types T
//                                               into the inspector's label
//                                               field and presses Enter
//   {"do":"nextBackground"}                  the Background drop-down's next
//                                               choice, by its Down key
//   {"do":"key","key":"a".."z","shift":B}    Control+key on the canvas
//   {"do":"pointAt","x":X,"y":Y}             moves the pointer over the
//                                               canvas to a canvas point
//   {"do":"clipboard"}                       reports the clipboard's formats
//                                               and its PNG's size and digest
//   {"do":"click","object":NAME}             clicks a button by object name
//   {"do":"state"}                           reports what the window shows
// A command with "later":true is answered at once and done afterwards, so a
// question it raises can be answered by the next command.
//
// With QUILLORY_PERSON_LOOP set the person instead restores any recovery
// offer (one line: {"offer":TEXT|null,"restored":DOCUMENT|null}) and then
// drags nodes and types labels without end, resting now and then for a
// second or so, until the process is killed.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "canvas/view/CanvasView.h"
#include "document/DocumentJson.h"
#include "lib/Application.h"
#include "lib/Editor.h"
#include "lib/MainWindow.h"
#include "shell/inspector/Inspector.h"
#include "shell/window/EditorShell.h"

namespace quillory {
namespace {

void answer(const Json& value) {
    const std::string line = value.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

class Person : public QObject {
public:
    Person(Editor& editor, MainWindow& window) : QObject(&window), editor_(editor), window_(window) {
        CanvasView& canvas = *editor_.shell().canvas();
        canvas.setZoom(1);
        canvas.centreOn(QPointF(300, 150));
        if (qEnvironmentVariableIsSet("QUILLORY_PERSON_LOOP")) {
            QTimer::singleShot(0, this, [this] { startLoop(); });
            return;
        }
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] { readInput(input); });
    }

private:
    DocumentStore& store() { return editor_.store(); }
    CanvasView& canvas() { return *editor_.shell().canvas(); }

    void readInput(QSocketNotifier* input) {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            const Json command = Json::parse(line, nullptr, false);
            if (command.is_discarded()) {
                answer({{"error", "not JSON"}});
                continue;
            }
            if (command.value("later", false)) {
                answer({{"ok", true}});
                QTimer::singleShot(0, this, [this, command] { perform(command); });
            } else {
                answer(perform(command));
            }
        }
    }

    Json perform(const Json& command) {
        const std::string what = command.value("do", "");
        if (what == "drag") {
            drag(command.at("node").get<std::string>(), command.at("dx").get<double>(), command.at("dy").get<double>());
        } else if (what == "type") {
            typeLabel(command.at("node").get<std::string>(), QString::fromStdString(command.at("text")));
        } else if (what == "nextBackground") {
            auto* background = window_.findChild<QWidget*>(QStringLiteral("background"));
            if (background == nullptr) return {{"error", "no background control"}};
            QTest::mouseClick(background, Qt::LeftButton);
            // The click opens the list; Escape closes it and Down picks the next choice.
            if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
            background->setFocus(Qt::TabFocusReason);
            QTest::keyClick(background, Qt::Key_Down);
        } else if (what == "key") {
            const std::string key = command.at("key");
            if (key.size() != 1 || key[0] < 'a' || key[0] > 'z') return {{"error", "not a letter"}};
            Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
            if (command.value("shift", false)) modifiers |= Qt::ShiftModifier;
            focusCanvas();
            QTest::keyClick(&canvas(), static_cast<Qt::Key>(Qt::Key_A + (key[0] - 'a')), modifiers);
        } else if (what == "pointAt") {
            focusCanvas();
            mouse(QEvent::MouseMove, QPointF(command.at("x").get<double>(), command.at("y").get<double>()),
                  Qt::NoButton);
        } else if (what == "clipboard") {
            return clipboardReport();
        } else if (what == "click") {
            if (!clickButton(QString::fromStdString(command.at("object")))) return {{"error", "no such button"}};
        } else if (what != "state") {
            return {{"error", "unknown command"}};
        }
        settle();
        return state();
    }

    Json state() {
        Json out = Json::object();
        out["document"] = toJson(store().document());
        out["path"] = store().filePath() ? Json(*store().filePath()) : Json();
        out["dirty"] = store().dirty();
        out["pastSize"] = store().history().pastSize();
        out["futureSize"] = store().history().futureSize();
        out["status"] = editor_.shell().statusText().toStdString();
        out["conflictShown"] = editor_.shell().conflictBar()->isVisible();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        out["question"] = box ? Json(box->text().toStdString()) : Json();
        QWidget* front = QApplication::activeWindow();
        out["activeWindow"] = front ? Json(front->objectName().toStdString()) : Json();
        out["offer"] = offerText();
        return out;
    }

    Json clipboardReport() {
        Json out = Json::object();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        Json formats = Json::array();
        if (mime != nullptr) {
            for (const QString& format : mime->formats()) formats.push_back(format.toStdString());
        }
        out["formats"] = formats;
        const QByteArray png = mime ? mime->data(QStringLiteral("image/png")) : QByteArray();
        const QImage image = QImage::fromData(png, "PNG");
        out["pngWidth"] = image.width();
        out["pngHeight"] = image.height();
        out["pngDigest"] = image.isNull()
                               ? std::string()
                               : QCryptographicHash::hash(
                                     QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                                     QCryptographicHash::Sha256)
                                     .toHex()
                                     .toStdString();
        out["fragment"] =
            mime ? mime->data(QStringLiteral("application/x-quillory-fragment+json")).toStdString() : std::string();
        return out;
    }

    Json offerText() {
        auto* offer = window_.findChild<QWidget*>(QStringLiteral("recoveryOffer"));
        if (offer == nullptr || !offer->isVisible()) return Json();
        return offer->findChild<QLabel*>(QStringLiteral("recoveryOfferText"))->text().toStdString();
    }

    void settle() {
        if (!QTest::qWaitFor([this] { return !store().busy(); }, 10000)) answer({{"error", "the store stayed busy"}});
        QCoreApplication::processEvents();
    }

    const DiagramNode* node(const std::string& id) {
        for (const NodePtr& candidate : store().document().nodes) {
            if (candidate->id == id) return candidate.get();
        }
        return nullptr;
    }

    void mouse(QEvent::Type type, QPointF scenePoint, Qt::MouseButtons buttons) {
        const QPointF point = canvas().mapFromScene(scenePoint);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, canvas().viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas().viewport(), &event);
    }

    void focusCanvas() {
        window_.activateWindow();
        // A real display hands the focus over asynchronously.
        (void)QTest::qWaitFor([this] { return QApplication::activeWindow() == &window_; }, 2000);
        canvas().setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    void drag(const std::string& id, double dx, double dy) {
        const DiagramNode* found = node(id);
        if (!found) return;
        const QPointF from(found->position.x + found->size.width / 2, found->position.y + found->size.height / 2);
        focusCanvas();
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            mouse(QEvent::MouseMove, from + QPointF(dx, dy) * step / 4, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, from + QPointF(dx, dy), Qt::NoButton);
    }

    void typeLabel(const std::string& id, const QString& text) {
        const DiagramNode* found = node(id);
        if (!found) return;
        const QPointF centre(found->position.x + found->size.width / 2, found->position.y + found->size.height / 2);
        focusCanvas();
        mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre, Qt::NoButton);
        QCoreApplication::processEvents();
        auto* panel = editor_.shell().inspector()->findChild<QWidget*>(QStringLiteral("nodePanel"));
        auto* label = panel ? panel->findChild<QLineEdit*>(QStringLiteral("Label")) : nullptr;
        if (label == nullptr || !label->isVisible()) return;
        QTest::mouseClick(label, Qt::LeftButton);
        label->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(label, Qt::Key_End);
        QTest::keyClicks(label, text);
        QTest::keyClick(label, Qt::Key_Return);
    }

    bool clickButton(const QString& name) {
        QWidget* scope = QApplication::activeModalWidget();
        if (scope == nullptr) scope = &window_;
        auto* button = scope->findChild<QAbstractButton*>(name);
        if (button == nullptr) {
            // The standard buttons of a question carry their text only.
            if (auto* box = qobject_cast<QMessageBox*>(scope)) {
                for (QAbstractButton* candidate : box->buttons()) {
                    if (candidate->text().remove(QLatin1Char('&')) == name) button = candidate;
                }
            }
        }
        if (button == nullptr || !button->isVisible()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // --- The person who works until killed ------------------------------------

    void startLoop() {
        if (!QTest::qWaitFor([this] { return store().filePath().has_value() && !store().busy(); }, 20000)) {
            answer({{"error", "the file did not open"}});
            return;
        }
        QCoreApplication::processEvents();
        Json report = Json::object();
        report["offer"] = offerText();
        report["restored"] = Json();
        if (!report["offer"].is_null() && clickButton(QStringLiteral("restoreRecovery"))) {
            settle();
            report["restored"] = toJson(store().document());
        }
        answer(report);
        QTimer::singleShot(0, this, [this] { step(); });
    }

    // One action after the other, each once the one before has landed, in
    // bursts with a short rest between them, as a person works.
    void step() {
        const auto& nodes = store().document().nodes;
        if (!nodes.empty()) {
            QRandomGenerator& random = *QRandomGenerator::global();
            const NodePtr& target = nodes[random.bounded(static_cast<int>(nodes.size()))];
            if (random.bounded(3) == 0) {
                static const char* const kWords[] = {"a", "bc", "def", "!"};
                typeLabel(target->id, QString::fromUtf8(kWords[random.bounded(4)]));
            } else {
                // Towards the middle of the view, so the nodes stay in sight.
                const double dx = (target->position.x > 300 ? -1 : 1) * (20 + random.bounded(40));
                const double dy = (target->position.y > 150 ? -1 : 1) * (20 + random.bounded(40));
                drag(target->id, dx, dy);
            }
        }
        settle();
        QRandomGenerator& random = *QRandomGenerator::global();
        const bool rest = ++burst_ >= 3 && random.bounded(4) == 0;
        if (rest) burst_ = 0;
        QTimer::singleShot(rest ? 1000 + random.bounded(500) : 0, this, [this] { step(); });
    }

    Editor& editor_;
    MainWindow& window_;
    std::string pending_;
    // Actions since the last rest.
    int burst_ = 0;
};

}  // namespace
}  // namespace quillory

int main(int argc, char** argv) {
    return quillory::runApplication(argc, argv, [](quillory::Editor& editor, quillory::MainWindow& window) {
        new quillory::Person(editor, window);
    });
}
