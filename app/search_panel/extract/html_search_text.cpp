#include "app/search_panel/extract/html_search_text.h"

#include <utility>

namespace zun_app {
namespace {

struct Expressions {
    QRegularExpression block{QStringLiteral("</(?:p|div|h[1-6]|li|tr|blockquote)\\s*>|<br\\s*/?>"),
                             QRegularExpression::CaseInsensitiveOption};
    QRegularExpression tag{QStringLiteral("<[^>]*>")};
    QRegularExpression dec{QStringLiteral("&#(\\d+);")};
    QRegularExpression hex{QStringLiteral("&#x([0-9A-Fa-f]+);")};
    QRegularExpression blanks{QStringLiteral("\n{3,}")};

    Expressions() {
        // Compiled here, once, so that threads sharing them only read.
        for (QRegularExpression* expression : {&block, &tag, &dec, &hex, &blanks}) expression->optimize();
    }
};

const Expressions& expressions() {
    static const Expressions built;
    return built;
}

bool is_scalar_value(char32_t value) {
    return value >= 1 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

}  // namespace

void decode_numeric(QString& text, const QRegularExpression& pattern, int base) {
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    if (!matches.hasNext()) return;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        decoded.append(QStringView(text).sliced(copied, match.capturedStart() - copied));
        copied = match.capturedEnd();
        bool ok = false;
        const uint value = match.capturedView(1).toUInt(&ok, base);
        if (ok && is_scalar_value(value)) {
            const auto units = QChar::fromUcs4(value);
            decoded.append(QStringView(units.chars, units.size()));
        }
    }
    decoded.append(QStringView(text).sliced(copied));
    text = std::move(decoded);
}

QString html_to_search_text(const QString& html) {
    const Expressions& re = expressions();
    QString text = html;
    text.replace(re.block, QStringLiteral("\n"));
    text.remove(re.tag);
    decode_numeric(text, re.dec, 10);
    decode_numeric(text, re.hex, 16);
    // "&amp;" last, so that "&amp;lt;" becomes "&lt;" and stays.
    static const struct {
        QLatin1String entity;
        QLatin1String replacement;
    } kEntities[] = {
        {QLatin1String("&nbsp;"), QLatin1String(" ")},  {QLatin1String("&apos;"), QLatin1String("'")},
        {QLatin1String("&lt;"), QLatin1String("<")},    {QLatin1String("&gt;"), QLatin1String(">")},
        {QLatin1String("&quot;"), QLatin1String("\"")}, {QLatin1String("&amp;"), QLatin1String("&")},
    };
    for (const auto& named : kEntities) text.replace(named.entity, named.replacement);
    text.replace(re.blanks, QStringLiteral("\n\n"));
    return text;
}

}  // namespace zun_app
