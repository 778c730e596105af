// A fast check that a text is one JSON object in the strict grammar, so that
// a rule file that passes it is read straight from its raw text without
// building a QJsonDocument, which costs more than everything else the read
// does. The check is never more lenient than Qt's reader: what it accepts,
// Qt accepts with the same meaning; anything else goes to Qt, which gives
// the verdict and its error message.
#pragma once

#include <QByteArrayView>

namespace zun_app::rule_files {

// True when `data` is a JSON object (RFC 8259) and nothing but white space
// around it, with well-formed UTF-8 and no noncharacters, nesting at most
// 512 deep, and numbers without an exponent of at most 300 characters.
// False means only "not sure".
bool is_plain_json_object(QByteArrayView data);

}  // namespace zun_app::rule_files
