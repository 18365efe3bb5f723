#pragma once

// The desktop's preferred colour scheme, followed live. Qt 6.4 has no API
// for it, so the desktop one reads the XDG desktop portal's appearance
// setting over D-Bus and falls back to the lightness of the application
// palette when no portal answers or the portal states no preference.

#include <optional>

#include <QObject>

#include "canvas/model/ThemePalette.h"

class QDBusVariant;

namespace quillory {

class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ResolvedTheme scheme() const = 0;

Q_SIGNALS:
    // The scheme changed to `scheme`.
    void schemeChanged(quillory::ResolvedTheme scheme);
};

// The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, 0 (or
// anything else) states no preference.
std::optional<ResolvedTheme> portalColorScheme(unsigned value);

// "dark" when the window colour is darker than its text, else "light".
ResolvedTheme paletteColorScheme(const QPalette& palette);

class DesktopColorScheme : public SystemColorScheme {
    Q_OBJECT

public:
    // Asks the portal once, with a short deadline, so the window is never
    // drawn in the wrong theme first, and subscribes to its changes.
    explicit DesktopColorScheme(QObject* parent = nullptr);

    ResolvedTheme scheme() const override { return scheme_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void update();

    std::optional<ResolvedTheme> portal_;
    ResolvedTheme scheme_ = ResolvedTheme::Light;
};

// A scheme set by hand: tests drive the shell with it.
class FixedColorScheme : public SystemColorScheme {
    Q_OBJECT

public:
    explicit FixedColorScheme(ResolvedTheme scheme, QObject* parent = nullptr)
        : SystemColorScheme(parent), scheme_(scheme) {}

    ResolvedTheme scheme() const override { return scheme_; }
    void setScheme(ResolvedTheme scheme) {
        if (scheme == scheme_) return;
        scheme_ = scheme;
        Q_EMIT schemeChanged(scheme);
    }

private:
    ResolvedTheme scheme_;
};

}  // namespace quillory
