// The members of a JSON object in the order its text writes them, which
// QJsonObject does not keep (it sorts its keys), read from the raw bytes in
// one pass: the rule-file reader lists tens of thousands of sets this way
// without looking each one up in the parsed object.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace zun_app::rule_files {

struct JsonMember {
    QString key;           // decoded (json_string_literal.h)
    QByteArrayView value;  // the raw text of the value, white space trimmed
};

// Without `nested_key`, the members of the outermost object; with it, the
// members of the object that is the value of `nested_key` in the outermost
// object (its last occurrence counts, as in QJsonObject). Repeated keys are
// listed each time. The values view `data`. Text that is not JSON gives
// whatever the scan finds; it never reads past the data.
QList<JsonMember> json_members_in_order(QByteArrayView data, const QString& nested_key = {});

// The strings directly inside the raw text of an array, decoded, in order;
// other elements (numbers, nested arrays and objects) are passed over.
// Nothing for text that is not an array.
QStringList json_array_strings(QByteArrayView array);

}  // namespace zun_app::rule_files
