// Counting the words of a rich document's plain text.
#pragma once

#include <QStringView>

namespace zun_app {

// The runs of characters between white space in `text` (a document's
// toPlainText): what splitting on the regular expression "\s+" with empty
// parts skipped counts, where \s is the ASCII white space (tab, line feed,
// vertical tab, form feed, carriage return, space). One pass, no allocation.
int count_words(QStringView text);

}  // namespace zun_app
