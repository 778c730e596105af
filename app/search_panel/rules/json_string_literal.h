// JSON string literals byte for byte as Qt's JSON writer and reader handle
// them, without building a document per string: the rule-file writer puts
// tens of thousands of names and patterns into one text, and the key-order
// scanner decodes every key it meets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zun_app::rule_files {

// Appends `text` as Qt's compact writer writes a string, quotes included:
// `"` and `\` escaped, \b \f \n \r \t for those controls, \u00xx for the
// other controls, a surrogate without its partner as \uxxxx (lower-case
// hexadecimal), everything else as UTF-8.
void append_json_string(QByteArray& out, QStringView text);
QByteArray json_string(QStringView text);

// The text of a string token with its enclosing quotes, decoded as Qt's
// reader decodes it: \uxxxx gives that UTF-16 unit (pairs join), \b \f \n
// \r \t their controls, a backslash before any other character gives that
// character. A token without its quotes is decoded as far as it goes.
QString decode_json_string(QByteArrayView token);

}  // namespace zun_app::rule_files
