#include "app/help/contents/toc.h"

#include <QRegularExpression>
#include <QStringList>

#include "app/help/articles/help_resource.h"

namespace zun_app::help {

namespace {

const QRegularExpression& section_re() {
    static const QRegularExpression section(QStringLiteral("^### ([0-9]{2})\\. (.+)$"));
    return section;
}

const QRegularExpression& item_re() {
    static const QRegularExpression item(QStringLiteral("^- \\[([^\\]]+)\\]\\(([^)]+)\\.md\\)"));
    return item;
}

QString read_readme(const QString& language) {
    if (!is_help_language(language)) return QString();
    return read_resource(language, QStringLiteral("README.md"));
}

}  // namespace

QString outline_number(const QString& prefix, int n) {
    if (prefix.isEmpty()) return QString::number(n);
    return prefix + u'.' + QString::number(n);
}

QString number_map(const QString& readme, QList<TocSection>* sections) {
    QStringList lines = readme.split(u'\n');
    int section_count = 0;
    int item_count = 0;
    QString section_number;
    for (QString& line : lines) {
        if (const QRegularExpressionMatch section = section_re().match(line); section.hasMatch()) {
            section_number = outline_number(QString(), ++section_count);
            item_count = 0;
            const QString title = section.captured(2);
            line = QStringLiteral("### %1. %2").arg(section_number, title);
            if (sections != nullptr) sections->append(TocSection{section_number, title.trimmed(), {}});
            continue;
        }
        if (section_count == 0) continue;
        const QRegularExpressionMatch item = item_re().match(line);
        if (!item.hasMatch()) continue;
        const QString number = outline_number(section_number, ++item_count);
        line.insert(2, number + u' ');
        if (sections != nullptr) sections->last().items.append(TocItem{item.captured(2), item.captured(1), number});
    }
    return lines.join(u'\n');
}

QString load_home(const QString& language) {
    const QString readme = read_readme(language);
    if (readme.isEmpty()) return QString();
    return number_map(readme, nullptr);
}

QList<TocSection> load_toc(const QString& language) {
    QList<TocSection> sections;
    const QString readme = read_readme(language);
    if (!readme.isEmpty()) number_map(readme, &sections);
    return sections;
}

}  // namespace zun_app::help
