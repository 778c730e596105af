// One file's version-control differences as the diff tab shows them: the
// rows of a side-by-side diff with their changed parts in UTF-16 units, the
// hunks in unified-diff numbering, the counts, the HEAD revision and which
// axis was compared. A value that owns all of its text: nothing in it points
// into the provider's records it was made from.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace zun_app {

// Row kinds, as the provider's records give them.
inline constexpr uint32_t kDiffRowContext = 0;
inline constexpr uint32_t kDiffRowAdded = 1;
inline constexpr uint32_t kDiffRowRemoved = 2;

// Hunk operations the tab asks the window for.
inline constexpr int kHunkStage = 0;
inline constexpr int kHunkUnstage = 1;
inline constexpr int kHunkDiscard = 2;

// A changed part of a row's text, in UTF-16 code units.
struct DiffSpan {
    int32_t start = 0;
    int32_t length = 0;

    bool operator==(const DiffSpan&) const = default;
};

struct DiffRow {
    uint32_t kind = kDiffRowContext;  // any value but added and removed shows as context
    int32_t left_line = 0;            // 1-based old-side line; below 1 means none
    int32_t right_line = 0;           // 1-based new-side line; below 1 means none
    QString text;
    QList<DiffSpan> spans;

    bool operator==(const DiffRow&) const = default;
};

struct DiffHunk {
    int32_t old_start = 0;
    int32_t old_count = 0;
    int32_t new_start = 0;
    int32_t new_count = 0;
    QString header;

    bool operator==(const DiffHunk&) const = default;
};

struct DiffModel {
    QList<DiffRow> rows;
    QList<DiffHunk> hunks;  // a hunk's index here is its identity in requests
    int32_t added = 0;
    int32_t removed = 0;
    QString revision;   // the HEAD revision label
    QString abs_path;
    QString file_name;
    QString folder_name;  // the last component of the parent folder
    int32_t staged = 0;   // 1: HEAD against the index; 0: the index against the working tree
    bool untracked = false;

    bool operator==(const DiffModel&) const = default;
};

}  // namespace zun_app
