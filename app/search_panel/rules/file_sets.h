// The built-in file sets of find in files.
//
// Stand-in: the file sets are not read yet; only the patterns of the
// built-in "documents" set are kept, for the set to use once it exists.
#pragma once

#include <QStringList>

namespace zun_app::file_sets {

// Makes `patterns` the patterns of the built-in "documents" file set.
void set_document_patterns(const QStringList& patterns);
QStringList document_patterns();

}  // namespace zun_app::file_sets
