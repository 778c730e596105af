#include "app/search_panel/rules/json_members.h"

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

QByteArrayView token_at(QByteArrayView data, qsizetype start, qsizetype end) {
    return data.sliced(start, std::min(end + 1, data.size()) - start);
}

// The text between a key's closing quote and the end of its value.
QByteArrayView value_text(QByteArrayView between) {
    between = between.trimmed();
    if (between.startsWith(':')) between = between.sliced(1).trimmed();
    return between;
}

}  // namespace

QList<JsonMember> json_members_in_order(QByteArrayView data, const QString& nested_key) {
    const bool nested = !nested_key.isEmpty();
    const size_t member_depth = nested ? 2 : 1;
    QList<JsonMember> members;
    std::vector<char> open;  // the brackets not closed yet
    bool key_may_come = false;
    bool under_nested_key = false;  // the last outermost key was the nested key
    bool collecting = !nested;      // inside the object whose members are listed
    qsizetype value_start = -1;     // where the last listed member's value begins

    const auto end_value = [&](qsizetype end) {
        if (value_start < 0) return;
        members.last().value = value_text(data.sliced(value_start, end - value_start));
        value_start = -1;
    };

    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        switch (c) {
            case '"': {
                const qsizetype end = string_end(data, i);
                if (key_may_come) {
                    const size_t depth = open.size();
                    if (collecting && depth == member_depth) {
                        members.append({decode_json_string(token_at(data, i, end)), {}});
                        value_start = std::min(end + 1, data.size());
                    } else if (nested && depth == 1) {
                        // A later member of that name replaces the earlier value,
                        // whatever the later one holds.
                        under_nested_key = decode_json_string(token_at(data, i, end)) == nested_key;
                        if (under_nested_key) members.clear();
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
                if (collecting && open.size() == member_depth) end_value(i);
                if (nested && open.size() == 2) collecting = false;
                if (open.size() == 1) under_nested_key = false;
                if (!open.empty()) open.pop_back();
                key_may_come = false;
                break;
            case ',':
                if (collecting && open.size() == member_depth) end_value(i);
                if (open.size() == 1) under_nested_key = false;
                key_may_come = !open.empty() && open.back() == '{';
                break;
            default: break;
        }
    }
    end_value(data.size());
    return members;
}

QStringList json_array_strings(QByteArrayView array) {
    QStringList strings;
    if (!array.startsWith('[')) return strings;
    strings.reserve(4);
    int depth = 0;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const char c = array[i];
        if (c == '"') {
            const qsizetype end = string_end(array, i);
            if (depth == 1) strings.append(decode_json_string(token_at(array, i, end)));
            i = end;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) break;
        }
    }
    return strings;
}

}  // namespace zun_app::rule_files
