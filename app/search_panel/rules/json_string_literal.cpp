#include "app/search_panel/rules/json_string_literal.h"

namespace zun_app::rule_files {

namespace {

char hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xf]; }

char* put_unit_escape(char* out, char16_t unit) {
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hex_digit(unit >> 12);
    *out++ = hex_digit(unit >> 8);
    *out++ = hex_digit(unit >> 4);
    *out++ = hex_digit(unit);
    return out;
}

char* put_utf8(char* out, char32_t code) {
    if (code < 0x800) {
        *out++ = char(0xc0 | (code >> 6));
    } else if (code < 0x10000) {
        *out++ = char(0xe0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3f));
    } else {
        *out++ = char(0xf0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3f));
        *out++ = char(0x80 | ((code >> 6) & 0x3f));
    }
    *out++ = char(0x80 | (code & 0x3f));
    return out;
}

char* put_escaped(char* out, char letter) {
    *out++ = '\\';
    *out++ = letter;
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

QString from_utf8(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return QString::fromUtf8(bytes);
    }
    return QString::fromLatin1(bytes);
}

}  // namespace

void append_json_string(QByteArray& out, QStringView text) {
    // Written through a pointer into room for the longest form (six bytes a
    // unit), then cut to what was written: appending byte by byte costs more
    // than the escaping itself.
    const qsizetype start = out.size();
    out.resize(start + 6 * text.size() + 2);
    char* p = out.data() + start;
    *p++ = '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80) {
            if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
                p = put_utf8(p, QChar::surrogateToUcs4(unit, text[++i].unicode()));
            } else if (QChar::isSurrogate(unit)) {
                p = put_unit_escape(p, unit);
            } else {
                p = put_utf8(p, unit);
            }
            continue;
        }
        switch (unit) {
            case '"': p = put_escaped(p, '"'); break;
            case '\\': p = put_escaped(p, '\\'); break;
            case '\b': p = put_escaped(p, 'b'); break;
            case '\f': p = put_escaped(p, 'f'); break;
            case '\n': p = put_escaped(p, 'n'); break;
            case '\r': p = put_escaped(p, 'r'); break;
            case '\t': p = put_escaped(p, 't'); break;
            default:
                if (unit < 0x20) {
                    p = put_unit_escape(p, unit);
                } else {
                    *p++ = char(unit);
                }
        }
    }
    *p++ = '"';
    out.resize(p - out.constData());
}

QByteArray json_string(QStringView text) {
    QByteArray out;
    append_json_string(out, text);
    return out;
}

QString decode_json_string(QByteArrayView token) {
    if (token.startsWith('"')) token = token.sliced(1);
    if (token.endsWith('"')) token.chop(1);
    if (!token.contains('\\')) return from_utf8(token);

    QString out;
    out.reserve(token.size());
    qsizetype run_start = 0;
    const auto flush_run = [&](qsizetype end) {
        if (end > run_start) out.append(from_utf8(token.sliced(run_start, end - run_start)));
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
