#include "app/settings_themes/settings/font_description.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace zun_app {

namespace {

struct ParsedSpec {
    QStringList families;
    QFont::StyleHint hint = QFont::AnyStyle;
    bool generic_seen = false;
};

QString unquoted(QString part) {
    part = part.trimmed();
    if (part.size() >= 2) {
        const QChar first = part.front();
        if ((first == u'"' || first == u'\'') && part.back() == first) part = part.mid(1, part.size() - 2).trimmed();
    }
    return part;
}

// The style hint a generic name stands for, or nothing for a family name.
std::optional<QFont::StyleHint> generic_hint(const QString& name) {
    const QString lower = name.toLower();
    if (lower == u"serif") return QFont::Serif;
    if (lower == u"sans-serif") return QFont::SansSerif;
    if (lower == u"monospace") return QFont::Monospace;
    if (lower == u"system-ui" || lower.startsWith(u"ui-")) return QFont::SansSerif;
    return std::nullopt;
}

ParsedSpec parse_spec(const QString& spec) {
    ParsedSpec parsed;
    for (const QString& raw : spec.split(u',', Qt::SkipEmptyParts)) {
        const QString name = unquoted(raw);
        if (const auto hint = generic_hint(name)) {
            parsed.hint = *hint;
            parsed.generic_seen = true;
        } else if (!name.isEmpty()) {
            parsed.families.append(name);
        }
    }
    return parsed;
}

bool is_symbol_family(const QString& family) {
    return family.compare(QLatin1String(kSymbolFallbackFamily), Qt::CaseInsensitive) == 0;
}

bool usable_family(const QString& family, bool fixed_pitch) {
    if (family.isEmpty() || is_symbol_family(family) || !QFontDatabase::hasFamily(family)) return false;
    return !fixed_pitch || QFontDatabase::isFixedPitch(family);
}

// The installed family that the font system resolves for a generic name.
QString resolved_family(const QString& generic) {
    QFont probe(generic);
    return QFontInfo(probe).family();
}

// An installed family to stand in when none of the named ones exists.
QString installed_stand_in(QFont::StyleHint hint, bool monospace) {
    if (monospace) {
        if (const QString family = resolved_family(QStringLiteral("monospace")); usable_family(family, true))
            return family;
        const QString system_fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        if (usable_family(system_fixed, true)) return system_fixed;
        for (const QString& family : QFontDatabase::families())
            if (!QFontDatabase::isPrivateFamily(family) && usable_family(family, true)) return family;
        return {};
    }
    QString family;
    switch (hint) {
        case QFont::Serif: family = resolved_family(QStringLiteral("serif")); break;
        case QFont::SansSerif: family = resolved_family(QStringLiteral("sans-serif")); break;
        case QFont::Monospace: family = resolved_family(QStringLiteral("monospace")); break;
        default: family = QFontInfo(QGuiApplication::font()).family(); break;
    }
    return usable_family(family, false) ? family : QString();
}

}  // namespace

QFont font_from_spec(const QString& spec, int point_size, bool monospace) {
    ParsedSpec parsed = parse_spec(spec);
    QFont font;
    if (!parsed.families.isEmpty()) {
        const bool any_installed = std::any_of(parsed.families.cbegin(), parsed.families.cend(),
                                               [](const QString& family) { return usable_family(family, false); });
        if (!any_installed) {
            const QString stand_in = installed_stand_in(parsed.hint, monospace);
            if (!stand_in.isEmpty()) parsed.families.append(stand_in);
        }
        parsed.families.append(QLatin1String(kSymbolFallbackFamily));
        font.setFamilies(parsed.families);
    }
    if (monospace) {
        font.setFixedPitch(true);
        font.setStyleHint(parsed.generic_seen ? parsed.hint : QFont::Monospace, QFont::PreferDefault);
    } else if (parsed.generic_seen) {
        font.setStyleHint(parsed.hint, QFont::PreferDefault);
    }
    if (point_size > 0) font.setPointSize(point_size);
    return font;
}

}  // namespace zun_app
