#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/shell/menus/about_box.h"

namespace zun_app {

namespace {

constexpr char kAppVersion[] = "1.4.3";
constexpr char kNoticesFile[] = "THIRD-PARTY-NOTICES.txt";
constexpr char kLgplFile[] = "LGPL-COMPLIANCE.txt";

// Opens `file_name` from the Resources folder beside the program's folder, or
// tells the user that this installation lacks it.
void open_legal_doc(QWidget* parent, const QString& file_name) {
    QDir dir(QCoreApplication::applicationDirPath());
    QString path;
    if (dir.cdUp() && dir.cd(QStringLiteral("Resources"))) path = dir.filePath(file_name);
    if (!path.isEmpty() && QFile::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    QMessageBox::warning(parent, AboutBox::tr("Document not found"),
                         AboutBox::tr("%1 is missing from this installation.\n\nPlease ask for a copy at "
                                        "legal@pellor.example.")
                             .arg(file_name),
                         QMessageBox::Ok);
}

}  // namespace

void AboutBox::show(QWidget* parent) {
    // The Qt the program is built against, not the one it runs with.
    const QString qt_version = QStringLiteral(QT_VERSION_STR);
    const QString series = qt_version.section(QLatin1Char('.'), 0, 1);
    const QString sources =
        QStringLiteral("https://download.qt.io/archive/qt/%1/%2/single/").arg(series, qt_version);

    QMessageBox box(parent);
    box.setWindowTitle(tr("About Zun"));
    box.setTextFormat(Qt::RichText);
    box.setText(tr("<b>Zun</b> v%1<br>Cross-platform extensible text editor.<br>Built with Qt %2.<br><br>"
                   "© Pellor. All rights reserved.<br>")
                    .arg(QString::fromLatin1(kAppVersion), qt_version));
    box.setInformativeText(
        tr("This program uses the Qt toolkit %1 under the terms of the GNU Lesser General Public License "
           "version 3 (LGPLv3). Qt is linked dynamically, and you may replace the Qt libraries shipped with "
           "this program with your own interface-compatible builds.<br><br>Qt source code: %2<br><br>Full "
           "licence texts are in the <i>licenses</i> folder of this installation.")
            .arg(qt_version, sources));
    QPushButton* notices = box.addButton(tr("Third-Party Notices…"), QMessageBox::ActionRole);
    QPushButton* lgpl = box.addButton(tr("LGPL Compliance…"), QMessageBox::ActionRole);
    QPushButton* qt_sources = box.addButton(tr("Qt Sources"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Close);
    box.setDefaultButton(QMessageBox::Close);
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    if (clicked == notices) {
        open_legal_doc(parent, QString::fromLatin1(kNoticesFile));
    } else if (clicked == lgpl) {
        open_legal_doc(parent, QString::fromLatin1(kLgplFile));
    } else if (clicked == qt_sources) {
        QDesktopServices::openUrl(QUrl(sources, QUrl::TolerantMode));
    }
}

}  // namespace zun_app
