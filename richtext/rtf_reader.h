// Rich Text Format read into the simple HTML the rich editor loads: one pass
// over the bytes with a stack of character states, a fixed set of control
// words (character formatting, paragraph ends and alignment, outline levels
// as headings, left indent as quotation, Unicode escapes and their
// fallbacks, code pages, hyperlink fields, PNG and JPEG pictures) and a
// fixed set of skipped destinations. Paragraphs that start with a bullet or
// a number become list items. Everything else is ignored; nothing fails.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace richtext {

// A picture of the file, named "img_<n>" and referred to as "rtf:img_<n>".
struct RtfImage {
    QString name;
    QByteArray data;
    QString mime;  // "image/png", "image/jpeg" or empty
};

// The HTML of `bytes`. With a null `images` pictures are skipped instead of
// collected.
QString rtf_to_html(const QByteArray& bytes, QList<RtfImage>* images);

// "&", "<" and ">" as entities; quotes stay.
QString html_escape(const QString& text);

// Whether `bytes`, without leading and trailing white space, begins "{\rtf".
bool looks_like_rtf(const char* bytes, size_t len);

}  // namespace richtext
