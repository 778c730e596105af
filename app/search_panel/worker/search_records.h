// The records find in files passes between threads: a matched file as the
// worker sends it and the result store keeps it, and the line texts the
// result model asks the line loader for. Registered as meta types for queued
// signals (register_search_records).
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <climits>
#include <cstdint>

namespace zun_app {

// A matched file as the result store keeps it.
struct StoredFile {
    QString path;         // absolute
    QString display_dir;  // the folder shown beside the file name (search_display_dir)
    int64_t size = 0;     // bytes, when it was searched
    int64_t modified_ms = 0;  // milliseconds since the Unix epoch, when it was searched
    bool has_texts = false;   // line texts came with the result (rich documents): never re-read

    friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

// One match within the UTF-8 text of its line, in bytes.
struct MatchSpan {
    uint32_t start = 0;
    uint32_t length = 0;

    friend bool operator==(const MatchSpan&, const MatchSpan&) = default;
};

// One matched file as the worker sends it: the stored-file record, then its
// lines with matches (one entry per run of matches on one line, ascending),
// the matches per entry, every match's span (line after line), and for a
// file with texts one text per entry.
struct MatchedFile {
    StoredFile file;
    QList<int> lines;   // zero-based
    QList<int> counts;  // per entry of lines
    QList<MatchSpan> spans;
    QList<QString> texts;  // only when file.has_texts

    friend bool operator==(const MatchedFile&, const MatchedFile&) = default;
};

// The texts the result model wants of one plain file.
struct LineRequest {
    int32_t file = 0;  // the file's number in the result store
    QString path;
    int64_t size = 0;  // as the search saw the file
    int64_t modified_ms = 0;
    QList<int> lines;  // zero-based, in row order
    QList<QList<MatchSpan>> spans;  // per entry of lines, its stored byte spans

    friend bool operator==(const LineRequest&, const LineRequest&) = default;
};

// One line as the line loader answers it.
struct LoadedLine {
    int32_t file = 0;   // the request's file
    int32_t line0 = 0;  // zero-based
    QString text;       // without its line break; empty when it cannot be read
    QList<int> starts;   // per match, in UTF-16 units of text
    QList<int> lengths;  // per match, in UTF-16 units
    // UTF-16 units of the line before text: a long line comes as a window
    // around its first match.
    int32_t column_base = 0;

    friend bool operator==(const LoadedLine&, const LoadedLine&) = default;
};

// The most rows a result list holds: files and lines together stay below
// the largest int, so every row number and count fits Qt's int.
inline constexpr int64_t kMaxResultRows = INT_MAX - 1;

// 64-bit counts meet the int of Qt's lists and rows here: they clamp at the
// largest int instead of wrapping.
constexpr int saturate_int(uint64_t value) { return value > uint64_t{INT_MAX} ? INT_MAX : static_cast<int>(value); }
constexpr int64_t saturate_i64(uint64_t value) {
    return value > uint64_t{INT64_MAX} ? INT64_MAX : static_cast<int64_t>(value);
}

// Registers the records and their lists for queued connections; idempotent.
void register_search_records();

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::MatchedFile)
Q_DECLARE_METATYPE(zun_app::LineRequest)
Q_DECLARE_METATYPE(zun_app::LoadedLine)
