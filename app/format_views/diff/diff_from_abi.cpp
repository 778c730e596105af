// The diff model of a version-control provider's records. The provider is
// outside code: its records are read as far as they are sound and no
// further, and each kind of fault found is logged once per call.
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "app/format_views/diff/diff_span_offsets.h"
#include "app/format_views/diff/diff_view.h"

namespace zun_app {

namespace {

// Room reserved up front: a count is the provider's word, and a list grows
// past this as rows really arrive.
constexpr uint64_t kReserveCap = uint64_t{1} << 16;

int32_t saturated_line(int64_t line) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(line, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

QString utf8_text(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

// The last component of a path as text ("/" separated); the text itself for
// one without a separator.
QString last_component(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == QLatin1Char('/')) --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QString parent_of(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == QLatin1Char('/')) --end;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

struct Faults {
    bool refused_rows = false;
    bool missing_rows = false;
    bool refused_hunks = false;
    bool missing_hunks = false;
    bool negative_counts = false;
    bool refused_spans = false;
    bool clamped_spans = false;
    bool saturated_lines = false;

    void log(const QString& abs_path) const {
        QStringList found;
        if (refused_rows) found << QStringLiteral("more rows than a diff may hold");
        if (missing_rows) found << QStringLiteral("a row count without rows");
        if (refused_hunks) found << QStringLiteral("more hunks than a diff may hold");
        if (missing_hunks) found << QStringLiteral("a hunk count without hunks");
        if (negative_counts) found << QStringLiteral("negative line counts");
        if (refused_spans) found << QStringLiteral("a row with more spans than it may hold");
        if (clamped_spans) found << QStringLiteral("spans outside their text");
        if (saturated_lines) found << QStringLiteral("line numbers past 32 bits");
        if (found.isEmpty()) return;
        qWarning("DiffView: the provider's diff of \"%s\" had %s; read as far as it was sound",
                 qUtf8Printable(abs_path), qUtf8Printable(found.join(QStringLiteral(", "))));
    }
};

bool span_outside(int32_t start, int32_t length, size_t size) {
    const auto s = static_cast<int64_t>(start);
    const auto n = static_cast<int64_t>(length);
    return s < 0 || s > static_cast<int64_t>(size) || (n >= 0 && s + n > static_cast<int64_t>(size));
}

DiffRow row_of(const EditorSideBySideRow& record, Faults& faults) {
    DiffRow row;
    row.kind = record.kind;
    row.left_line = saturated_line(record.left_line);
    row.right_line = saturated_line(record.right_line);
    if (row.left_line != record.left_line || row.right_line != record.right_line) faults.saturated_lines = true;
    if (record.text == nullptr) return row;
    const std::string_view bytes(record.text, std::strlen(record.text));
    row.text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (record.spans == nullptr || record.span_count == 0) return row;
    if (record.span_count > DiffView::kMaxRecordItems) {
        faults.refused_spans = true;
        return row;
    }
    const auto count = static_cast<size_t>(record.span_count);
    for (size_t i = 0; i < count && !faults.clamped_spans; ++i) {
        if (span_outside(record.spans[2 * i], record.spans[2 * i + 1], bytes.size())) faults.clamped_spans = true;
    }
    row.spans = utf16_spans(bytes, record.spans, count);
    return row;
}

}  // namespace

DiffModel DiffView::from_abi(const EditorSideBySideDiff* diff, const EditorVcsHunkList* hunks, const QString& abs_path,
                             int mode) {
    DiffModel model;
    model.abs_path = abs_path;
    model.staged = mode == EDITOR_VCS_DIFF_STAGED ? 1 : 0;
    model.file_name = last_component(abs_path);
    model.folder_name = last_component(parent_of(abs_path));
    Faults faults;

    if (diff != nullptr) {
        model.added = std::max(0, diff->added);
        model.removed = std::max(0, diff->removed);
        faults.negative_counts = diff->added < 0 || diff->removed < 0;
        model.revision = QString::fromLatin1(diff->revision, qstrnlen(diff->revision, sizeof diff->revision));
        if (diff->row_count > kMaxRecordItems) {
            faults.refused_rows = true;
        } else if (diff->row_count > 0 && diff->rows == nullptr) {
            faults.missing_rows = true;
        } else {
            model.rows.reserve(static_cast<qsizetype>(std::min(diff->row_count, kReserveCap)));
            for (uint64_t i = 0; i < diff->row_count; ++i) model.rows.append(row_of(diff->rows[i], faults));
        }
    }

    if (hunks != nullptr) {
        if (hunks->count > kMaxRecordItems) {
            faults.refused_hunks = true;
        } else if (hunks->count > 0 && hunks->hunks == nullptr) {
            faults.missing_hunks = true;
        } else {
            model.hunks.reserve(static_cast<qsizetype>(std::min(hunks->count, kReserveCap)));
            for (uint64_t i = 0; i < hunks->count; ++i) {
                const EditorVcsHunk& h = hunks->hunks[i];
                model.hunks.append({h.old_start, h.old_count, h.new_start, h.new_count, utf8_text(h.header)});
            }
        }
    }
    faults.log(abs_path);
    return model;
}

}  // namespace zun_app
