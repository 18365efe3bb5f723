// The desktop's colour scheme as read from the XDG desktop portal, with a
// stand-in portal on a private session bus run by a real dbus-daemon.

#include "shell/look/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace quillory {

// The portal's settings interface with one setting, the colour scheme.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    std::atomic<unsigned> scheme{0};

public Q_SLOTS:
    // As the portal answers "Read": the value inside one more variant.
    QDBusVariant Read(const QString& settingNamespace, const QString& key) {
        if (settingNamespace != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme")) {
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme.load())));
    }
};

namespace {

class SystemColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 5000));
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        // The scheme reader uses the session bus: this one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        // The portal answers from its own thread, so the reader's blocking
        // call at start gets its answer.
        portalThread_.start();
        portal_ = std::make_unique<FakePortalSettings>();
        portal_->scheme = 1;
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_.get(),
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        portal_->moveToThread(&portalThread_);
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        portalThread_.quit();
        portalThread_.wait();
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // The portal's change signal, as the portal sends it.
    void announce(unsigned value) {
        portal_->scheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(QDBusConnection(QStringLiteral("portal")).send(signal));
    }

    QProcess daemon_;
    QThread portalThread_;
    std::unique_ptr<FakePortalSettings> portal_;
};

// One test: the reader uses the process's one session bus connection.
TEST_F(SystemColorSchemeTest, ReadsThePortalAtStartAndFollowsItsChanges) {
    DesktopColorScheme scheme;
    EXPECT_EQ(scheme.scheme(), ResolvedTheme::Dark);

    std::vector<ResolvedTheme> changes;
    QObject::connect(&scheme, &SystemColorScheme::schemeChanged,
                     [&](ResolvedTheme theme) { changes.push_back(theme); });
    announce(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.scheme() == ResolvedTheme::Light; }, 5000));
    announce(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.scheme() == ResolvedTheme::Dark; }, 5000));
    // No preference falls back to the palette, which is light here.
    announce(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.scheme() == ResolvedTheme::Light; }, 5000));
    EXPECT_EQ(changes, (std::vector<ResolvedTheme>{ResolvedTheme::Light, ResolvedTheme::Dark, ResolvedTheme::Light}));
}

TEST(PortalColorSchemeTest, ReadsThePortalValueAndThePaletteLightness) {
    EXPECT_EQ(portalColorScheme(1), ResolvedTheme::Dark);
    EXPECT_EQ(portalColorScheme(2), ResolvedTheme::Light);
    EXPECT_EQ(portalColorScheme(0), std::nullopt);
    EXPECT_EQ(portalColorScheme(7), std::nullopt);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x11, 0x15, 0x1c));
    dark.setColor(QPalette::WindowText, QColor(0xe5, 0xea, 0xf2));
    EXPECT_EQ(paletteColorScheme(dark), ResolvedTheme::Dark);
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xee, 0xf1, 0xf5));
    light.setColor(QPalette::WindowText, QColor(0x17, 0x20, 0x33));
    EXPECT_EQ(paletteColorScheme(light), ResolvedTheme::Light);
}

}  // namespace
}  // namespace quillory

#include "SystemColorSchemeTest.moc"
