#include "app/search_panel/rules/json_key_order.h"

#include <algorithm>
#include <vector>

#include "app/search_panel/rules/json_string_literal.h"

namespace zun_app::rule_files {

namespace {

// Index of the quote that closes the string token opening at `start`, or
// the data's size when it never closes.
qsizetype string_end(QByteArrayView data, qsizetype start) {
    qsizetype i = start + 1;
    while (i < data.size() && data[i] != '"') i += data[i] == '\\' ? 2 : 1;
    return i < data.size() ? i : data.size();
}

}  // namespace

QStringList json_keys_in_order(QByteArrayView data, const QString& nested_key) {
    const bool nested = !nested_key.isEmpty();
    QStringList keys;
    std::vector<char> open;  // the brackets not closed yet
    bool key_may_come = false;
    bool collecting = false;  // inside the nested object (nested mode only)
    bool under_nested_key = false;

    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        switch (c) {
        case '"': {
            const qsizetype end = string_end(data, i);
            if (key_may_come) {
                const QByteArrayView token = data.sliced(i, std::min(end + 1, data.size()) - i);
                const size_t depth = open.size();
                if (!nested && depth == 1) {
                    keys.append(decode_json_string(token));
                } else if (nested && depth == 1) {
                    // A later member of that name replaces the earlier value,
                    // whatever the later one holds.
                    under_nested_key = decode_json_string(token) == nested_key;
                    if (under_nested_key) keys.clear();
                } else if (collecting && depth == 2) {
                    keys.append(decode_json_string(token));
                }
            }
            key_may_come = false;
            i = end;
            break;
        }
        case '{':
            open.push_back(c);
            key_may_come = true;
            if (nested && open.size() == 2 && under_nested_key) collecting = true;
            break;
        case '[':
            open.push_back(c);
            key_may_come = false;
            break;
        case '}':
        case ']':
            if (open.size() == 2) collecting = false;
            if (open.size() == 1) under_nested_key = false;
            if (!open.empty()) open.pop_back();
            key_may_come = false;
            break;
        case ',':
            key_may_come = !open.empty() && open.back() == '{';
            if (open.size() == 1) under_nested_key = false;
            break;
        default:
            break;
        }
    }
    return keys;
}

}  // namespace zun_app::rule_files
