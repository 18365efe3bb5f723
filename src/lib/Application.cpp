#include "lib/Application.h"

#include <QApplication>
#include <QMainWindow>

#include "lib/AppIdentity.h"

namespace quillory {

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kAppVersion));
    QApplication::setOrganizationDomain(QStringLiteral("quillory.com"));

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QString::fromUtf8(kProductName));
    window.resize(1440, 900);
    window.setMinimumSize(1000, 650);
    window.show();
    return QApplication::exec();
}

}  // namespace quillory
