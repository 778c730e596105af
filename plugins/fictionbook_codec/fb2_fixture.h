// Small FictionBook files for the tests, the plug-in's read and write
// entries as the host calls them, and the outside programs that check what
// the writer produced.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book_script.h"
#include "fictionbook_codec.h"

namespace fb2_fixture {

// A book: `description` (none when empty) and `body` inside the FictionBook
// root with the XLink prefix "l", then `binaries`.
inline QByteArray book(const QByteArray& body, const QByteArray& description = {}, const QByteArray& binaries = {},
                       const QByteArray& declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>") {
    return declaration +
           "\n<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\">\n" +
           description + "\n<body>\n" + body + "\n</body>\n" + binaries + "</FictionBook>\n";
}

inline QByteArray binary(const QByteArray& id, const QByteArray& data, const QByteArray& type = "image/png") {
    return "<binary id=\"" + id + "\" content-type=\"" + type + "\">" + data.toBase64() + "</binary>\n";
}

inline QByteArray png(QColor color = Qt::red, int side = 3) {
    return zun_test::encoded_picture(zun_test::solid_picture(side, side, color), "PNG");
}

struct Image {
    std::string name;
    std::string mime;
    QByteArray data;
};

struct Read {
    int code = 0;
    std::string html;
    std::vector<Image> images;
    QByteArray metadata;
};

// The entry's result copied out and released; a refusal must leave the
// record zeroed.
inline Read read(const QByteArray& bytes) {
    EditorRichResult result;
    Read out;
    out.code = fictionbook_codec::fb2_rich_read(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                size_t(bytes.size()), &result);
    if (out.code != EDITOR_OK) {
        EditorRichResult zero{};
        EXPECT_EQ(std::memcmp(&result, &zero, sizeof result), 0) << "a refusal leaves the record zeroed";
        return out;
    }
    out.html.assign(result.text, result.text_len);
    for (uint64_t i = 0; i < result.image_count; ++i) {
        const EditorRichImage& image = result.images[i];
        out.images.push_back({image.name, image.mime,
                              QByteArray(reinterpret_cast<const char*>(image.data), qsizetype(image.size))});
    }
    out.metadata = QByteArray(reinterpret_cast<const char*>(result.metadata), qsizetype(result.metadata_len));
    EXPECT_EQ(std::string(result.format_key), "fb2");
    EXPECT_EQ(result.kind, uint32_t(EDITOR_RICH_KIND_HTML));
    EXPECT_EQ(result.chapter_count, 0u);
    EXPECT_EQ(result.source, nullptr);
    EXPECT_EQ(result.package_path, nullptr);
    result.free_result(&result);
    return out;
}

// What the host hands back after reading `r`: its HTML, its images under
// the "fb2" scheme and its metadata; then the entry's output.
inline QByteArray write_back(const Read& r, const std::string& html_override = {}) {
    const std::string& html = html_override.empty() ? r.html : html_override;
    std::vector<EditorRichImage> images;
    for (const Image& image : r.images)
        images.push_back({image.name.c_str(), image.mime.c_str(),
                          reinterpret_cast<const unsigned char*>(image.data.constData()), uint64_t(image.data.size())});
    EditorRichDocument doc{};
    doc.html = html.c_str();
    doc.html_size = html.size();
    doc.title = "";
    doc.metadata = r.metadata.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(r.metadata.constData());
    doc.metadata_size = uint64_t(r.metadata.size());
    doc.epub_opf_path = "";
    doc.image_scheme = "fb2";
    doc.images = images.empty() ? nullptr : images.data();
    doc.image_count = images.size();
    doc.target_extension = "fb2";
    EditorBuffer out;
    const int code = fictionbook_codec::fb2_rich_write(&doc, &out);
    EXPECT_EQ(code, EDITOR_OK);
    if (code != EDITOR_OK) return {};
    QByteArray bytes(reinterpret_cast<const char*>(out.data), qsizetype(out.size));
    out.free(&out);
    return bytes;
}

struct Run {
    int exit_code = -1;
    QByteArray output;
    QByteArray errors;
};

inline Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Run r;
    if (!process.waitForStarted(60000)) return r;
    process.waitForFinished(300000);
    r.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.output = process.readAllStandardOutput();
    r.errors = process.readAllStandardError();
    return r;
}

// The outside checks of a written book: xmllint finds it well-formed, iconv
// finds it valid UTF-8, and pandoc's plain text of it holds every one of
// `texts`.
inline void check_with_outside_tools(const QByteArray& written, const QStringList& texts = {}) {
    QTemporaryFile file(QStringLiteral("fb2-check-XXXXXX.fb2"));
    ASSERT_TRUE(file.open());
    file.write(written);
    file.flush();
    const Run lint = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    EXPECT_EQ(lint.exit_code, 0) << lint.errors.toStdString();
    EXPECT_TRUE(lint.errors.isEmpty()) << lint.errors.toStdString();
    const Run utf8 = run(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "UTF-8", file.fileName()});
    EXPECT_EQ(utf8.exit_code, 0) << utf8.errors.toStdString();
    const Run pandoc = run(QStringLiteral("pandoc"), {"-s", "-f", "fb2", "-t", "plain", "--wrap=none", file.fileName()});
    EXPECT_EQ(pandoc.exit_code, 0) << pandoc.errors.toStdString();
    const QString plain = QString::fromUtf8(pandoc.output);
    for (const QString& text : texts) EXPECT_TRUE(plain.contains(text)) << text.toStdString() << " in\n" << plain.toStdString();
}

}  // namespace fb2_fixture
