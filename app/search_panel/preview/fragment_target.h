// What the result preview shows for the selected row of the result list.
#pragma once

#include <QList>
#include <QString>

#include "app/search_panel/worker/search_records.h"

namespace zun_app {

struct FragmentTarget {
    StoredFile file;          // the matched file as the search saw it
    int line = -1;            // zero-based line of the selected result; -1 for a file row
    QList<MatchSpan> spans;   // the matches in that line, bytes of its UTF-8 text
    QString query;            // the search that produced the list
    bool match_case = false;
    bool whole_word = false;
    bool regex = false;
};

}  // namespace zun_app
