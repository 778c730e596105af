#include "app/shell/menus/about_box.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zun_app {

namespace {

constexpr char kAppVersion[] = "1.4.3";
constexpr char kNoticesFile[] = "THIRD-PARTY-NOTICES.txt";
constexpr char kLgplFile[] = "LGPL-COMPLIANCE.txt";
// Legal documents are a few kilobytes; a larger file is not one of them.
constexpr qint64 kLargestDocument = qint64{1} << 20;

// The document as plain text (never markup) in a read-only window.
QDialog* show_read_only(QWidget* parent, const QString& path, const QString& text) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("legalDocument"));
    dialog->setWindowTitle(QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(dialog);
    auto* view = new QPlainTextEdit(dialog);
    view->setReadOnly(true);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(680, 520);
    dialog->show();
    return dialog;
}

}  // namespace

QString AboutBox::resources_folder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    return QDir::cleanPath(dir.filePath(QStringLiteral("Resources")));
}

QString AboutBox::licence_note(const QString& qt_version, const QString& sources, const QString& folder) {
    return tr("This program uses the Qt toolkit %1 under the terms of the GNU Lesser General Public License "
              "version 3 (LGPLv3). Qt is linked dynamically, and you may replace the Qt libraries shipped with "
              "this program with your own interface-compatible builds.<br><br>Qt source code: %2<br><br>The "
              "third-party notices and the LGPL compliance note are in the <i>Resources</i> folder of this "
              "installation (%3).")
        .arg(qt_version, sources, folder.toHtmlEscaped());
}

QDialog* AboutBox::open_document(QWidget* parent, const QString& path, const OpenOutside& open_outside) {
    const QString file_name = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kLargestDocument || !file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(parent, tr("Document not found"),
                             tr("%1 is missing from this installation.\n\nPlease ask for a copy at "
                                "legal@pellor.example.")
                                 .arg(file_name),
                             QMessageBox::Ok);
        return nullptr;
    }
    if (open_outside && open_outside(QUrl::fromLocalFile(path))) return nullptr;
    return show_read_only(parent, path, QString::fromUtf8(file.readAll()));
}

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
    box.setInformativeText(licence_note(qt_version, sources, resources_folder()));
    QPushButton* notices = box.addButton(tr("Third-Party Notices…"), QMessageBox::ActionRole);
    QPushButton* lgpl = box.addButton(tr("LGPL Compliance…"), QMessageBox::ActionRole);
    QPushButton* qt_sources = box.addButton(tr("Qt Sources"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Close);
    box.setDefaultButton(QMessageBox::Close);
    box.exec();

    const auto desktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    const QDir resources(resources_folder());
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == notices) {
        open_document(parent, resources.filePath(QString::fromLatin1(kNoticesFile)), desktop);
    } else if (clicked == lgpl) {
        open_document(parent, resources.filePath(QString::fromLatin1(kLgplFile)), desktop);
    } else if (clicked == qt_sources) {
        QDesktopServices::openUrl(QUrl(sources, QUrl::TolerantMode));
    }
}

}  // namespace zun_app
