// Escaping text for the markup the book formats write: element text and
// double-quoted attribute values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace richtext {

// "&", "<" and ">" as entities, for element text.
QString escaped_text(QStringView text);
// The same, appended to `out`.
void append_escaped_text(QString& out, QStringView text);
// The same and '"' as "&quot;", for a double-quoted attribute value.
QString escaped_attribute(QStringView text);
// escaped_attribute as UTF-8, without the characters XML 1.0 does not allow
// (controls other than tab, line feed and carriage return, lone surrogates,
// U+FFFE and U+FFFF), so that any document text gives well-formed XML.
QByteArray xml_escape(QStringView text);

}  // namespace richtext
