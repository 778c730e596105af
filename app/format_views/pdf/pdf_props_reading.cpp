#include "app/format_views/pdf/pdf_props_reading.h"

#include <QLocale>
#include <QObject>
#include <QPdfDocument>
#include <QVariant>

#include <cmath>

namespace zun_app {

QString pdf_version_text(const QByteArray& head) {
    const qsizetype at = head.indexOf("%PDF-");
    if (at < 0 || at + 8 > head.size()) return {};
    return QString::fromLatin1(head.mid(at + 5, 3)).trimmed();
}

QString pdf_file_size_text(uint64_t bytes) {
    if (bytes == 0) return {};
    const double kb = static_cast<double>(bytes) / 1024.0;
    if (kb < 1024.0) return QObject::tr("%1 KB").arg(kb, 0, 'f', kb < 10.0 ? 1 : 0);
    return QObject::tr("%1 MB").arg(kb / 1024.0, 0, 'f', 1);
}

QString pdf_page_size_text(QSizeF points) {
    const auto mm = [](double pt) { return static_cast<long long>(std::lround(pt * 25.4 / 72.0)); };
    return QObject::tr("%1 × %2 mm").arg(mm(points.width())).arg(mm(points.height()));
}

QString pdf_date_text(const QDateTime& when) {
    return when.isValid() ? QLocale().toString(when, QLocale::ShortFormat) : QString();
}

QString pdf_created_text(const QString& date, const QString& creator) {
    if (creator.isEmpty()) return date;
    if (date.isEmpty()) return creator;
    return date + QStringLiteral(" · ") + creator;
}

PdfDocProps read_pdf_props(const QPdfDocument& document, const PdfFileFacts& facts, bool text_layer) {
    const auto text = [&](QPdfDocument::MetaDataField field) {
        return document.metaData(field).toString().trimmed();
    };
    const auto date = [&](QPdfDocument::MetaDataField field) {
        return pdf_date_text(document.metaData(field).toDateTime());
    };
    PdfDocProps props;
    props.title = text(QPdfDocument::MetaDataField::Title);
    props.author = text(QPdfDocument::MetaDataField::Author);
    props.created = pdf_created_text(date(QPdfDocument::MetaDataField::CreationDate),
                                     text(QPdfDocument::MetaDataField::Creator));
    props.modified = date(QPdfDocument::MetaDataField::ModificationDate);
    const int pages = document.pageCount();
    if (pages > 0) {
        props.pages = QString::number(pages);
        props.page_size = pdf_page_size_text(document.pagePointSize(0));
    }
    props.file_size = pdf_file_size_text(facts.size);
    props.pdf_version = pdf_version_text(facts.head);
    props.engine = QStringLiteral("Qt PDF %1").arg(QLatin1String(qVersion()));
    props.text_layer = text_layer ? QObject::tr("Yes") : QObject::tr("No (scanned)");
    return props;
}

}  // namespace zun_app
