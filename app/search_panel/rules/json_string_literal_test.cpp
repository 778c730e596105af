// JSON string literals written and read exactly as Qt's own JSON writer and
// reader do, over text that exercises every escape and encoding branch.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "app/search_panel/rules/json_string_literal.h"
#include "qt_printers.h"

namespace {

using zun_app::rule_files::decode_json_string;
using zun_app::rule_files::json_string;

QString every_ascii() {
    QString text;
    for (char16_t c = 0; c < 0x80; ++c) text.append(QChar(c));
    return text;
}

// Qt's compact writer on a one-string array, brackets removed.
QByteArray qt_written(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

const QList<QString>& samples() {
    static const QList<QString> texts = {
        QString(),
        every_ascii(),
        QStringLiteral("*.cpp"),
        QStringLiteral("заметки/*.txt"),
        QStringLiteral("日本語のメモ.md"),
        QStringLiteral("שלום עולם *.txt"),
        QStringLiteral("ملاحظات.md"),
        QStringLiteral("😀 and 👩‍💻 *.log"),
        QStringLiteral("a\"b\\c/d"),
        QStringLiteral("line\r\nbreak\ttab\bback\fform"),
        QStringLiteral("\u2028\u2029\uFEFF\u00A0\u007F"),
        QString(QChar(0xD800)) + QStringLiteral("lone high"),
        QStringLiteral("lone low") + QChar(0xDC00),
        QString(QChar(0xDE00)) + QChar(0xD83D),  // a pair in the wrong order
        QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00),
        QString(QChar(0xDBFF)) + QChar(0xDFFF),  // U+10FFFF
        QString(100000, QChar(u'я')),
    };
    return texts;
}

TEST(JsonStringLiteral, WritesWhatQtsCompactWriterWrites) {
    for (const QString& text : samples()) {
        EXPECT_EQ(json_string(text), qt_written(text)) << text.left(40).toStdString();
    }
}

TEST(JsonStringLiteral, ReadsBackWhatItWrote) {
    for (const QString& text : samples()) EXPECT_EQ(decode_json_string(json_string(text)), text);
}

// Tokens as people write them by hand, decoded as Qt's reader decodes the key.
TEST(JsonStringLiteral, DecodesTokensAsQtsReaderDoes) {
    const QByteArray tokens[] = {
        R"("plain")",
        R"("")",
        R"("\/slash \"quote\" \\back")",
        R"("\u00E9\u00e9 \u0041")",
        R"("\ud83d\ude00 pair, \uD83D\uDE00 upper")",
        R"("\udc00 lone \ud800")",
        R"("\b\f\n\r\t")",
        R"("\q\'\a unknown escapes")",
        "\"raw\ttab and \xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0\"",
        "\"emoji \xF0\x9F\x98\x80 \\u4e2d\xE6\x96\x87\"",
    };
    for (const QByteArray& token : tokens) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson("{" + token + ":0}", &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << token.toStdString();
        ASSERT_EQ(document.object().size(), 1);
        EXPECT_EQ(decode_json_string(token), document.object().keys().first()) << token.toStdString();
    }
}

}  // namespace
