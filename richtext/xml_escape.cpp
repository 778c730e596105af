#include "richtext/xml_escape.h"

namespace richtext {
namespace {

void append_escaped(QString& out, QChar c, bool attribute) {
    switch (c.unicode()) {
    case '&': out += QLatin1String("&amp;"); break;
    case '<': out += QLatin1String("&lt;"); break;
    case '>': out += QLatin1String("&gt;"); break;
    case '"':
        if (attribute) {
            out += QLatin1String("&quot;");
            break;
        }
        [[fallthrough]];
    default: out += c;
    }
}

QString escaped(QStringView text, bool attribute) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) append_escaped(out, c, attribute);
    return out;
}

bool allowed_in_xml(char16_t unit) {
    return unit >= 0x20 ? unit != 0xFFFE && unit != 0xFFFF : unit == '\t' || unit == '\n' || unit == '\r';
}

}  // namespace

QString escaped_text(QStringView text) { return escaped(text, false); }

void append_escaped_text(QString& out, QStringView text) {
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit != '&' && unit != '<' && unit != '>') continue;
        out += text.mid(done, i - done);
        append_escaped(out, text[i], false);
        done = i + 1;
    }
    out += text.mid(done);
}

QString escaped_attribute(QStringView text) { return escaped(text, true); }

QByteArray xml_escape(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && allowed_in_xml(c.unicode())) {
            append_escaped(out, c, true);
        }
    }
    return out.toUtf8();
}

}  // namespace richtext
