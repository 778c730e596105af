#include "app/search_panel/worker/search_display.h"

#include <QFileInfo>

#include <algorithm>

namespace zun_app {

namespace {

bool holds(const QString& root, const QString& path) {
    if (!path.startsWith(root)) return false;
    return root.endsWith(QLatin1Char('/')) || (path.size() > root.size() && path[root.size()] == QLatin1Char('/'));
}

}  // namespace

QString search_display_dir(const QString& path, const QList<QString>& roots) {
    const QString* best = nullptr;
    for (const QString& root : roots) {
        if (holds(root, path) && (best == nullptr || root.size() > best->size())) best = &root;
    }
    if (best == nullptr) {
        const QString parent = QFileInfo(path).path();
        return parent == QLatin1String(".") ? QString() : parent;
    }
    const QString& root = *best;
    const qsizetype prefix = root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1);
    const qsizetype last_slash = path.lastIndexOf(QLatin1Char('/'));
    const QString rel = last_slash >= prefix ? path.mid(prefix, last_slash - prefix) : QString();
    if (roots.size() == 1) return rel;
    const QString name = root.mid(root.lastIndexOf(QLatin1Char('/')) + 1);
    if (!rel.isEmpty()) return name + QLatin1Char('/') + rel;
    return name.isEmpty() ? QStringLiteral("/") : name;
}

void trim_search_preview(QString& text, int& column) {
    const qsizetype n = std::clamp<qsizetype>(column, 0, text.size());
    qsizetype blanks = 0;
    while (blanks < n && (text[blanks] == QLatin1Char(' ') || text[blanks] == QLatin1Char('\t'))) ++blanks;
    if (blanks == 0) return;
    text.remove(0, blanks);
    column -= static_cast<int>(blanks);
}

}  // namespace zun_app
