#include "app/search_panel/chips/shortened_text.h"

#include <QTextBoundaryFinder>

namespace zun_app {

QString shortened_text(const QString& text, int keep) {
    // Fewer code units than `keep` cannot make more clusters than that.
    if (text.size() <= keep) return text;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    for (int count = 0; count < keep; ++count) {
        cut = clusters.toNextBoundary();
        if (cut < 0) return text;
    }
    if (cut >= text.size()) return text;
    return text.left(cut) + QChar(0x2026);
}

}  // namespace zun_app
