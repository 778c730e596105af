#include "app/help/articles/article.h"

#include <QRegularExpression>

#include "app/help/articles/anchors.h"
#include "app/help/articles/help_resource.h"

namespace zun_app::help {

std::optional<Article> load_article(const QString& language, const QString& slug) {
    if (!is_help_language(language) || !slug_re().match(slug).hasMatch()) return std::nullopt;
    const QString text = read_resource(language, slug + QLatin1String(".md"));
    if (text.isEmpty()) return std::nullopt;

    Article article;
    article.meta = parse_front_matter(text);
    qsizetype body = front_matter_end(text);
    while (body < text.size() && text[body] == u'\n') ++body;
    article.markdown = strip_anchors(text.sliced(body), &article.anchors);
    return article;
}

}  // namespace zun_app::help
