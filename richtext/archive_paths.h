// Paths inside a book's archive: a reference resolved against the file that
// makes it, and the way back from an archive path to a reference.
#pragma once

#include <QString>

namespace richtext {

// The folder of `base` (up to and including its last "/") joined with the
// percent-decoded `rel`, with "." and ".." segments applied; a ".." above the
// archive's root is dropped, a fragment or query cut off. A `rel` starting
// with "/" counts from the root.
QString resolve_archive_path(const QString& base, const QString& rel);

// The reference that names archive path `target` from the file `from`:
// "../" for each folder of `from` not shared, then the rest of `target`,
// percent-encoded where a reference needs it.
QString relative_archive_path(const QString& from, const QString& target);

}  // namespace richtext
