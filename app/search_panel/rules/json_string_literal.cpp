#include "app/search_panel/rules/json_string_literal.h"

namespace zun_app::rule_files {

namespace {

char hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xf]; }

void append_unit_escape(QByteArray& out, char16_t unit) {
    const char escape[6] = {'\\', 'u', hex_digit(unit >> 12), hex_digit(unit >> 8), hex_digit(unit >> 4),
                            hex_digit(unit)};
    out.append(escape, 6);
}

void append_utf8(QByteArray& out, char32_t code) {
    if (code < 0x800) {
        out.append(char(0xc0 | (code >> 6)));
    } else if (code < 0x10000) {
        out.append(char(0xe0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3f)));
    } else {
        out.append(char(0xf0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3f)));
        out.append(char(0x80 | ((code >> 6) & 0x3f)));
    }
    out.append(char(0x80 | (code & 0x3f)));
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void append_json_string(QByteArray& out, QStringView text) {
    out.append('"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80) {
            if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
                append_utf8(out, QChar::surrogateToUcs4(unit, text[++i].unicode()));
            } else if (QChar::isSurrogate(unit)) {
                append_unit_escape(out, unit);
            } else {
                append_utf8(out, unit);
            }
            continue;
        }
        switch (unit) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default:
            if (unit < 0x20) {
                append_unit_escape(out, unit);
            } else {
                out.append(char(unit));
            }
        }
    }
    out.append('"');
}

QByteArray json_string(QStringView text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    append_json_string(out, text);
    return out;
}

QString decode_json_string(QByteArrayView token) {
    if (token.startsWith('"')) token = token.sliced(1);
    if (token.endsWith('"')) token.chop(1);
    if (!token.contains('\\')) return QString::fromUtf8(token);

    QString out;
    out.reserve(token.size());
    qsizetype run_start = 0;
    const auto flush_run = [&](qsizetype end) {
        if (end > run_start) out.append(QString::fromUtf8(token.sliced(run_start, end - run_start)));
    };
    qsizetype i = 0;
    while (i < token.size()) {
        if (token[i] != '\\') {
            ++i;
            continue;
        }
        flush_run(i);
        if (i + 1 >= token.size()) {
            run_start = i = token.size();
            break;
        }
        const char escaped = token[i + 1];
        i += 2;
        switch (escaped) {
        case 'b': out.append(QChar(u'\b')); break;
        case 'f': out.append(QChar(u'\f')); break;
        case 'n': out.append(QChar(u'\n')); break;
        case 'r': out.append(QChar(u'\r')); break;
        case 't': out.append(QChar(u'\t')); break;
        case 'u': {
            int unit = 0;
            qsizetype digits = 0;
            for (; digits < 4 && i + digits < token.size(); ++digits) {
                const int value = hex_value(token[i + digits]);
                if (value < 0) break;
                unit = unit * 16 + value;
            }
            if (digits == 4) {
                out.append(QChar(char16_t(unit)));
                i += 4;
            } else {
                out.append(QChar(u'u'));
            }
            break;
        }
        default:
            // Any other escaped byte stands for itself; it starts the next run.
            run_start = i - 1;
            continue;
        }
        run_start = i;
    }
    flush_run(token.size());
    return out;
}

}  // namespace zun_app::rule_files
