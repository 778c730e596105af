// The editor's document written as Rich Text Format in one fixed, simple
// dialect that rtf_reader.h reads back: a \pard paragraph per block with its
// alignment, outline level, list prefix or quotation indent, character
// formatting as on/off control words, a Unicode escape for every non-ASCII
// character, PNG pictures and hyperlink fields. Font sizes other than those
// of headings, colours, fonts, code blocks and tables are not written.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstring>

class QTextDocument;

namespace richtext {

// The first line of every file this writer makes (without its line feed).
inline constexpr char kRtfHeaderLine[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}";

QByteArray qdoc_to_rtf(const QTextDocument& document);
// The same, writing a picture whose resource name `png_sources` holds as
// those PNG bytes (the file it was read from) rather than encoding it again.
QByteArray qdoc_to_rtf(const QTextDocument& document, const QHash<QString, QByteArray>& png_sources);

// Per UTF-16 unit: tab "\tab ", "\\", "\{", "\}", units above 0x7F as
// "\u<signed 16-bit>?", everything else as its byte.
QByteArray escape_and_encode(const QString& text);

// Whether `bytes` begins with this writer's first line and its line feed.
inline bool written_by_this_writer(const QByteArray& bytes) {
    const qsizetype length = qsizetype(std::strlen(kRtfHeaderLine));
    return bytes.size() > length && bytes.startsWith(kRtfHeaderLine) && bytes.at(length) == '\n';
}

}  // namespace richtext
