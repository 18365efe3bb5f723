#include "canvas/paint/InterfaceIcons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillory {
namespace {

// `icon` drawn in red into the middle 24 × 24 box (times `scale`) of a
// transparent 40 × 40 image.
QImage drawn(InterfaceIcon icon, int scale) {
    QImage image(40 * scale, 40 * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawInterfaceIcon(painter, icon, QRectF(8, 8, 24, 24), QColor(255, 0, 0));
    return image;
}

std::string name(InterfaceIcon icon) { return "icon " + std::to_string(static_cast<int>(icon)); }

// Every icon draws, inside its box only, in the ink it is given, at 1× and
// at 2×, and no two icons look the same but the two pluses.
TEST(InterfaceIcons, EveryIconDrawsInItsBoxAndInk) {
    std::set<std::string> seen;
    for (InterfaceIcon icon : allInterfaceIcons()) {
        SCOPED_TRACE(name(icon));
        for (int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const QImage image = drawn(icon, scale);
            int inked = 0;
            int outside = 0;
            int solid = 0;
            const QRect box(8 * scale, 8 * scale, 24 * scale, 24 * scale);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qAlpha(pixel) == 0) continue;
                    ++inked;
                    if (!box.contains(x, y)) ++outside;
                    // Premultiplied: a covered pixel has no green or blue.
                    EXPECT_EQ(qGreen(pixel), 0);
                    EXPECT_EQ(qBlue(pixel), 0);
                    if (qAlpha(pixel) == 255) ++solid;
                }
            }
            EXPECT_GT(inked, 20 * scale * scale);
            EXPECT_EQ(outside, 0);
            // Strokes two units wide leave fully covered pixels, not only
            // soft edges.
            EXPECT_GT(solid, 10 * scale * scale);
            if (scale == 1) {
                const QImage bits = image.convertToFormat(QImage::Format_ARGB32);
                seen.insert(std::string(reinterpret_cast<const char*>(bits.constBits()), bits.sizeInBytes()));
            }
        }
    }
    // New and Zoom in share the plus; every other icon is its own.
    EXPECT_EQ(seen.size(), allInterfaceIcons().size() - 1);
}

TEST(InterfaceIcons, TheIconAsksNoScalingAtTwoTimes) {
    const QIcon icon = interfaceIcon(InterfaceIcon::FitView, Qt::black);
    const QPixmap one = icon.pixmap(QSize(16, 16), 1.0);
    const QPixmap two = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(one.size(), QSize(16, 16));
    EXPECT_EQ(two.size(), QSize(32, 32));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    // Drawn at 32 px, not the 16 px picture blown up: some 2 × 2 block
    // differs within itself.
    const QImage image = two.toImage().convertToFormat(QImage::Format_ARGB32);
    bool detail = false;
    for (int y = 0; y < 32 && !detail; y += 2) {
        for (int x = 0; x < 32 && !detail; x += 2) {
            const QRgb a = image.pixel(x, y);
            detail = a != image.pixel(x + 1, y) || a != image.pixel(x, y + 1) || a != image.pixel(x + 1, y + 1);
        }
    }
    EXPECT_TRUE(detail);
    // Disabled, the same drawing at a third of the strength.
    const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    int strongest = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) strongest = std::max(strongest, qAlpha(disabled.pixel(x, y)));
    }
    EXPECT_GT(strongest, 0);
    EXPECT_LT(strongest, 128);
}

}  // namespace
}  // namespace quillory
