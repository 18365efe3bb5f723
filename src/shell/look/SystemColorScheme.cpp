/*
 * Works out whether the desktop prefers dark or light and reports changes. The constructor reads
 * the portal's setting once and then subscribes to it; later portal signals and application
 * palette changes both end in update, which compares the result with `scheme_` and signals only a
 * real change. `portal_` holds the portal's stated preference and, while set, outranks the
 * palette.
 */
#include "shell/look/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace quillory {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// Long enough for a portal on a loaded desktop, short enough not to hold
// up the first window noticeably when the portal is stuck.
constexpr int kPortalDeadlineMs = 250;

// "Read" wraps the value in one more variant than "SettingChanged" does.
std::optional<unsigned> unwrapScheme(QVariant value) {
    // A reply to "Read" takes two rounds to reach the number, a value from "SettingChanged" none,
    // as its caller has already opened the one wrapper. The limit bounds the unwrapping.
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

}  // namespace

std::optional<ResolvedTheme> portalColorScheme(unsigned value) {
    if (value == 1) return ResolvedTheme::Dark;
    if (value == 2) return ResolvedTheme::Light;
    return std::nullopt;
}

// Equal lightness counts as light.
ResolvedTheme paletteColorScheme(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? ResolvedTheme::Dark
               : ResolvedTheme::Light;
}

DesktopColorScheme::DesktopColorScheme(QObject* parent) : SystemColorScheme(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage read =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
        read << kAppearanceNamespace << kColorSchemeKey;
        // Blocks until the reply or the deadline; an error or timeout leaves `portal_` empty, so
        // the palette decides.
        const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalDeadlineMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (auto value = unwrapScheme(reply.arguments().constFirst())) portal_ = portalColorScheme(*value);
        }
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
    if (qApp != nullptr) qApp->installEventFilter(this);
    // Assigned without a signal, as nobody can be connected yet; users read scheme() for the
    // starting value.
    scheme_ = portal_.value_or(paletteColorScheme(QGuiApplication::palette()));
}

// A filter on the application sees the events of other objects too, hence the check of `watched`.
bool DesktopColorScheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) update();
    return false;
}

void DesktopColorScheme::onSettingChanged(const QString& settingNamespace, const QString& key,
                                          const QDBusVariant& value) {
    // The portal sends this signal for other settings as well.
    if (settingNamespace != kAppearanceNamespace || key != kColorSchemeKey) return;
    if (auto number = unwrapScheme(value.variant())) {
        portal_ = portalColorScheme(*number);
    } else {
        portal_.reset();
    }
    update();
}

void DesktopColorScheme::update() {
    const ResolvedTheme next = portal_.value_or(paletteColorScheme(QGuiApplication::palette()));
    if (next == scheme_) return;
    // Stored before the signal, so a slot calling scheme() already gets the new value.
    scheme_ = next;
    Q_EMIT schemeChanged(next);
}

}  // namespace quillory
