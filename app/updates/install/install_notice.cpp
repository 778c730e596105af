#include "app/updates/install/install_notice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/updates/install/update_installer.h"

namespace zun_app::updates {

QString take_install_notice(const QString& cache_dir) {
    const QString path = QDir(cache_dir).filePath(QLatin1String(kResultName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray first_line = file.readLine(64).trimmed();
    file.close();
    QFile::remove(path);
    if (first_line == "ok") return QString();
    return QCoreApplication::translate("zun_app::updates::Installer",
                                       "Update not installed — The application remains at its previous version. "
                                       "Open Help → Check for Updates to try again.");
}

void show_install_notice(QWidget* parent) {
    const QString notice = take_install_notice(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    if (notice.isEmpty()) return;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), notice, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("updateResultNotice"));
    box->open();
}

}  // namespace zun_app::updates
