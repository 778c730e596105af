// The needles and replacements searched for in this process, newest first,
// shared by every find bar. Kept in memory only: it starts empty at every
// start of the program.
#pragma once

#include <QList>
#include <QString>

namespace zun_app {

class FindHistory {
public:
    static constexpr int kMaxEntries = 64;

    // The shared history, made on first use. GUI thread only.
    static FindHistory& instance();

    // Records `text` at the front of `list`: an earlier equal entry (exact,
    // case-sensitive) moves up instead of repeating, the oldest entries
    // beyond kMaxEntries fall off, and an empty text is ignored.
    static void push(QList<QString>& list, const QString& text);

    QList<QString> needles;
    QList<QString> replacements;
};

}  // namespace zun_app
