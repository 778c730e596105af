// The keys of a JSON object in the order its text writes them, which
// QJsonObject does not keep (it sorts its keys).
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zun_app::rule_files {

// One pass over the raw bytes of a JSON object, decoding every key token
// (json_string_literal.h). Without `nested_key`, the keys of the outermost
// object; with it, the keys of the object that is the value of `nested_key`
// in the outermost object (its last occurrence counts, as in QJsonObject).
// Repeated keys are listed each time. Text that is not JSON gives whatever
// the scan finds; it never reads past the data.
QStringList json_keys_in_order(QByteArrayView data, const QString& nested_key = {});

}  // namespace zun_app::rule_files
