#include "app/format_views/pdf/pdf_link_opening.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace zun_app {

bool opens_without_asking(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

QString link_address_text(const QUrl& url, int max_chars) {
    const QString text = url.toDisplayString();
    if (text.size() <= max_chars || max_chars < 2) return text;
    const qsizetype head = (max_chars - 1) / 2;
    const qsizetype tail = max_chars - 1 - head;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

bool confirm_open_link(QWidget* parent, const QUrl& url) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QCoreApplication::translate("zun_app::PdfLinkOpening", "Open Link"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QCoreApplication::translate(
                    "zun_app::PdfLinkOpening",
                    "This link leads outside the web:\n\n%1\n\nOpen it with the program the system has for it?")
                    .arg(link_address_text(url)));
    QPushButton* open =
        box.addButton(QCoreApplication::translate("zun_app::PdfLinkOpening", "Open"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == open;
}

void open_outside_link(QWidget* parent, const QUrl& url) {
    if (opens_without_asking(url) || confirm_open_link(parent, url)) QDesktopServices::openUrl(url);
}

}  // namespace zun_app
