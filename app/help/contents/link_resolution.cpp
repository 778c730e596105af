#include "app/help/contents/link_resolution.h"

#include <QDir>
#include <QRegularExpression>

#include "app/help/articles/help_resource.h"

namespace zun_app::help {

namespace {

constexpr qsizetype kMaxAnchor = 64;

// Lower-case ASCII letters and digits in groups joined by single hyphens.
const QRegularExpression& anchor_re() {
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+(-[a-z0-9]+)*")));
    return rule;
}

}  // namespace

ResolvedLink resolve_link(const QString& current_slug, const QString& href) {
    const QUrl url(href, QUrl::TolerantMode);
    if (!url.scheme().isEmpty()) {
        const bool web = url.scheme() == u"http" || url.scheme() == u"https";
        if (web && url.isValid()) return ExternalUrl{url};
        return InvalidLink{href};
    }
    if (href.startsWith(u'/')) return InvalidLink{href};

    const qsizetype hash = href.indexOf(u'#');
    const QString path = hash < 0 ? href : href.first(hash);
    const QString anchor = hash < 0 ? QString() : href.sliced(hash + 1);
    if (!anchor.isEmpty() && (anchor.size() > kMaxAnchor || !anchor_re().match(anchor).hasMatch()))
        return InvalidLink{href};
    if (path.isEmpty()) return HelpTarget{current_slug, anchor};

    QString relative = path;
    if (!current_slug.isEmpty()) {
        const QString folder = current_slug.section(u'/', 0, 0, QString::SectionSkipEmpty);
        relative = folder + u'/' + path;
    }
    const QString cleaned = QDir::cleanPath(relative);
    if (cleaned == u"README.md") return HelpTarget{QString(), anchor};
    if (cleaned.endsWith(QLatin1String(".md"))) {
        const QString slug = cleaned.chopped(3);
        if (slug_re().match(slug).hasMatch()) return HelpTarget{slug, anchor};
    }
    return InvalidLink{href};
}

}  // namespace zun_app::help
