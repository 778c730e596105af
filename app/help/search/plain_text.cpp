#include "app/help/search/plain_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace zun_app::help {

namespace {

struct Patterns {
    QRegularExpression rule{QStringLiteral("^\\|?\\s*:?-{3,}")};
    QRegularExpression block_mark{QStringLiteral("^(#{1,6} |> ?|[-*] |[0-9]+\\. )")};
    QRegularExpression link{QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)")};
    QRegularExpression star{QStringLiteral("(?<![\\w*])\\*(?=\\S)([^*]*?\\S)\\*(?![\\w*])")};
    QRegularExpression underscore{QStringLiteral("(?<!\\w)_(?=\\S)([^_]*?\\S)_(?!\\w)")};
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

}  // namespace

QString plain_text(const QString& markdown) {
    const Patterns& re = patterns();
    const QString content = QStringLiteral("\\1");
    QStringList kept;
    for (QString line : markdown.split(u'\n')) {
        if (line.startsWith(QLatin1String("```")) || re.rule.match(line).hasMatch()) continue;
        line.remove(re.block_mark);
        line.replace(re.link, content);
        line.remove(QStringLiteral("**"));
        line.replace(re.star, content);
        line.replace(re.underscore, content);
        line.remove(u'`');
        line.replace(u'|', u' ');
        kept.append(line);
    }
    return kept.join(u' ');
}

}  // namespace zun_app::help
