// What the PDF plug-in's tests share: a read whose result is released when
// it goes, a write of an HTML document, words with white space normalised,
// and the poppler tools' view of a file.
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstring>
#include <string>

#include "external_tool.h"
#include "file_bytes.h"
#include "pdf_text_codec.h"

namespace pdf_test {

inline QStringList words(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

// pdftotext's text of page `page` (from 1) of the file at `path`, or of the
// whole file for page 0.
inline QString pdftotext(const QString& path, int page = 0) {
    QStringList arguments = {QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    arguments << path << QStringLiteral("-");
    QByteArray out;
    if (zun_test::run_program(QStringLiteral("pdftotext"), arguments, &out) != 0) return QStringLiteral("(pdftotext failed)");
    return QString::fromUtf8(out);
}

// pdfinfo's line for `key` ("Title", "Pages"), without the key; null when
// pdfinfo prints none.
inline QString pdfinfo(const QString& path, const QString& key) {
    QByteArray out;
    if (zun_test::run_program(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}, &out) != 0)
        return QStringLiteral("(pdfinfo failed)");
    for (const QString& line : QString::fromUtf8(out).split('\n')) {
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

using zun_test::read_file;
using zun_test::write_file;

// pdftext_rich_read's answer for `bytes`, released when it goes.
struct Read {
    int code = 0;
    EditorRichResult result{};

    explicit Read(const QByteArray& bytes) {
        std::memset(&result, 0x5a, sizeof result);  // the plug-in must zero it
        code = pdf_text_codec::pdftext_rich_read(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                 size_t(bytes.size()), &result);
    }
    ~Read() {
        if (result.free_result) result.free_result(&result);
    }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

    QString text() const { return QString::fromUtf8(reinterpret_cast<const char*>(result.text), qsizetype(result.text_len)); }
    bool zeroed() const {
        static const EditorRichResult zero{};
        return std::memcmp(&result, &zero, sizeof result) == 0;
    }
};

// pdftext_rich_write of `html` titled `title`; the PDF's bytes, empty when
// the write failed (its code in `code`).
inline QByteArray write_pdf(const QByteArray& html, const char* title, int* code = nullptr) {
    EditorRichDocument doc{};
    doc.html = html.constData();
    doc.html_size = uint64_t(html.size());
    doc.title = title;
    doc.epub_opf_path = "";
    doc.image_scheme = "";
    doc.target_extension = "pdf";
    EditorBuffer out{};
    const int written = pdf_text_codec::pdftext_rich_write(&doc, &out);
    if (code) *code = written;
    QByteArray pdf;
    if (written == EDITOR_OK) pdf = QByteArray(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
    if (out.free) out.free(&out);
    return pdf;
}

}  // namespace pdf_test
