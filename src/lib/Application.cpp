#include "lib/Application.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>

#include "lib/AppIdentity.h"
#include "lib/MainWindow.h"
#include "lib/SingleInstanceGuard.h"

namespace quillory {
namespace {

QString dataFolder() {
    const QString base =
        qEnvironmentVariableIsSet("LOCALAPPDATA") ? qEnvironmentVariable("LOCALAPPDATA") : QDir::tempPath();
    return QDir(base).filePath(QString::fromUtf8(kProductName));
}

}  // namespace

int runApplication(int argc, char** argv) {
    // The full command line as given, before Qt takes its own options out.
    QStringList arguments;
    for (int index = 0; index < argc; ++index) arguments.append(QString::fromLocal8Bit(argv[index]));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kAppVersion));
    QApplication::setOrganizationDomain(QStringLiteral("quillory.com"));

    SingleInstanceGuard guard(QString::fromUtf8(kAppIdentifier), dataFolder());
    switch (guard.claim({arguments, QDir::currentPath()})) {
        case SingleInstanceGuard::Outcome::HandedOver: return 0;
        case SingleInstanceGuard::Outcome::Failed:
            std::fprintf(stderr, "error while building Quillory: %s\n", guard.errorString().toLocal8Bit().constData());
            return 1;
        case SingleInstanceGuard::Outcome::Primary: break;
    }

    MainWindow window;
    window.show();
    return QApplication::exec();
}

}  // namespace quillory
