#pragma once

// Compares a painted image with a golden PNG within a tolerance, writing
// the image and a diff beside the test on failure; with
// QUILLORY_UPDATE_GOLDENS set it rewrites the golden instead.

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

namespace quillory::testing {

// Fonts are rasterised a little differently from one machine and platform
// to the next: a pixel counts as different only beyond this many levels in
// some channel, and an image fails only when more than this share of its
// pixels differ.
inline constexpr int kGoldenChannelTolerance = 64;
inline constexpr double kGoldenDifferentShare = 0.004;

// The largest difference in a colour channel between two images of one
// size, and the first pixel where it is found.
struct ChannelDifference {
    int largest = 0;
    QPoint at;
};

inline ChannelDifference largestChannelDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    ChannelDifference result;
    for (int y = 0; y < std::min(left.height(), right.height()); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
            const int delta = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                        std::abs(qBlue(l[x]) - qBlue(r[x]))});
            if (delta > result.largest) result = {delta, QPoint(x, y)};
        }
    }
    return result;
}

// `path` is the golden's file; `name` names the failure's files.
inline void expectMatchesGolden(const QImage& image, const QString& path, const std::string& name) {
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("QUILLORY_UPDATE_GOLDENS")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(actual.save(path));
        GTEST_SKIP() << "golden rewritten: " << path.toStdString();
    }
    const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "no golden at " << path.toStdString();
    ASSERT_EQ(actual.size(), expected.size());

    QImage diff(actual.size(), QImage::Format_ARGB32);
    diff.fill(Qt::white);
    long long different = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int delta = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                        std::abs(qBlue(a[x]) - qBlue(e[x])), std::abs(qAlpha(a[x]) - qAlpha(e[x]))});
            if (delta > kGoldenChannelTolerance) {
                ++different;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    const double share = static_cast<double>(different) / (static_cast<double>(actual.width()) * actual.height());
    if (share > kGoldenDifferentShare) {
        const QString base = QDir::current().filePath(QString::fromStdString(name));
        actual.save(base + QStringLiteral(".actual.png"));
        diff.save(base + QStringLiteral(".diff.png"));
    }
    EXPECT_LE(share, kGoldenDifferentShare)
        << different << " pixels differ; see " << name << ".diff.png in " << QDir::currentPath().toStdString();
}

}  // namespace quillory::testing
