// The input method and drag and drop of the text view: composed text is
// committed through the edit controller while the uncommitted preedit text
// is kept for painting, the input method sees a bounded window of the
// primary caret's line, and drops open files or insert text.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/measure/utf16_clusters.h"
#include "app/text_view/view/paint/text_view_paint_frame.h"
#include "app/text_view/view/text_view.h"
#include "editor/encoding/utf8_sequence.h"

namespace zun_app {

namespace {

// How far the surrounding text reaches on each side of the head.
constexpr uint64_t kSurroundingBytes = 1024;
// Absolute positions from here on do not fit the query's int with the
// cursor added; they are reported from 0.
constexpr uint64_t kAbsolutePositionLimit = 0x7FFFF800;

using editor::encoding::is_utf8_continuation;

// The surrounding text with the document offset of every UTF-16 unit of it.
struct SurroundingWindow {
    TextView::SurroundingText text;
    std::vector<uint64_t> byte_of_unit;  // relative to text.base; one more than the units

    uint64_t offset_of_unit(int unit) const {
        const auto i = static_cast<size_t>(std::clamp<int64_t>(unit, 0, int64_t(byte_of_unit.size()) - 1));
        return text.base + byte_of_unit[i];
    }
};

// The UTF-16 units that the first `bytes` bytes of the window decode to.
int units_before(const std::vector<uint64_t>& byte_of_unit, uint64_t bytes) {
    const auto last = byte_of_unit.end() - 1;  // the final entry is the length
    return static_cast<int>(std::lower_bound(byte_of_unit.begin(), last, bytes) - byte_of_unit.begin());
}

SurroundingWindow surrounding_window(const editor::Document* doc, const Caret& primary) {
    SurroundingWindow out;
    out.byte_of_unit = {0};
    if (!doc) return out;
    const editor::PieceTable& table = doc->table;
    const uint64_t size = table.size();
    const uint64_t h = std::min(primary.head, size);
    const uint32_t line = table.line_at(h);
    const uint64_t ls = std::min(table.offset_of_line(line), h);
    const uint64_t le = std::max(table.next_line_start(line), h);

    const uint64_t read_from = std::max(h - std::min(h, kSurroundingBytes), ls);
    uint64_t end = std::min(h + kSurroundingBytes, le);
    // Three bytes past the end show whether the end splits a code point.
    const std::string bytes = table.substr(read_from, end - read_from + std::min<uint64_t>(3, size - end));
    const auto byte_at = [&](uint64_t offset) { return static_cast<unsigned char>(bytes[offset - read_from]); };
    uint64_t start = read_from;
    while (start < h && is_utf8_continuation(byte_at(start))) ++start;
    while (end > h && end < size && end - read_from < bytes.size() && is_utf8_continuation(byte_at(end))) --end;
    // The line break is not the input method's text.
    while (end > start && (byte_at(end - 1) == '\n' || byte_at(end - 1) == '\r')) --end;

    Utf16Text decoded = to_utf16_keeping_offsets(std::string_view(bytes).substr(start - read_from, end - start));
    out.text.text = std::move(decoded.text);
    out.byte_of_unit = std::move(decoded.byte_of_unit);
    out.text.base = start;
    const uint64_t length = end - start;
    out.text.cursor = units_before(out.byte_of_unit, std::min(h - start, length));
    const uint64_t a = std::min(primary.anchor, size);
    out.text.anchor = a < start ? 0 : units_before(out.byte_of_unit, std::min(a - start, length));
    return out;
}

bool accepts_input(const editor::Document* doc, const EditController* controller) {
    return doc && controller && !controller->read_only() && !doc->read_only();
}

// What the input method draws in the preedit text: underlined and
// highlighted runs.
PreeditRun preedit_run_of(const QInputMethodEvent::Attribute& a, bool* shown) {
    const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
    const bool underlined = format.fontUnderline() || format.intProperty(QTextFormat::TextUnderlineStyle) != 0;
    const bool brush = format.background().style() != Qt::NoBrush;
    *shown = a.length > 0 && (underlined || brush);
    return {a.start, a.length, brush};
}

}  // namespace

// Input method --------------------------------------------------------------------------

TextView::SurroundingText TextView::surrounding_text() const {
    return surrounding_window(doc_, input_.carets().primary()).text;
}

int TextView::preedit_width(int n) const { return zun_app::preedit_width(font(), input_.preedit(), n); }

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    EditController* controller = controller_;
    if (!isVisible()) {  // text composed for a tab no longer shown
        event->accept();
        return;
    }
    if (!accepts_input(doc_, controller)) {
        event->ignore();
        return;
    }
    const bool replaces = event->replacementLength() > 0;
    if (replaces) {
        const SurroundingWindow s = surrounding_window(doc_, input_.carets().primary());
        const int length = static_cast<int>(s.text.text.size());
        const int from = static_cast<int>(
            std::clamp<int64_t>(int64_t{event->replacementStart()} + s.text.cursor, 0, int64_t{length}));
        const int to = static_cast<int>(std::min<int64_t>(int64_t{from} + event->replacementLength(), length));
        const uint64_t from_byte = s.offset_of_unit(from);
        const uint64_t to_byte = s.offset_of_unit(to);
        input_.carets().items.assign(1, Caret::spanning(from_byte, to_byte));
        controller->on_caret_moved_externally();
        // A plain erase of exactly the span, never Backspace's rules: a span
        // that clamping emptied must not take the character before the
        // caret or a bracket pair with it. The commit below joins its step.
        if (to_byte > from_byte) controller->erase_range_in_group(from_byte, to_byte);
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty()) controller->type_text(commit);

    Preedit preedit;
    preedit.text = event->preeditString();
    preedit.cursor = static_cast<int>(preedit.text.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preedit.cursor = a.length > 0 ? a.start : -1;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            bool shown = false;
            const PreeditRun run = preedit_run_of(a, &shown);
            if (shown) preedit.runs.push_back(run);
        }
    }
    input_.set_preedit(std::move(preedit));

    if (commit.isEmpty() && !replaces) {
        viewport()->update();
    } else {
        after_user_action(true);
    }
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return accepts_input(doc_, controller_);
        case Qt::ImCursorRectangle: {
            if (!doc_ || !layout_) return QRect();
            const editor::FoldView folds =
                doc_->limits.folding ? folds_.view_as_is(doc_->table.line_count()) : editor::FoldView();
            const std::optional<std::pair<int, int>> spot = caret_spot(input_.carets().primary(), folds);
            if (!spot) return QRect();
            const int row_height = metrics_.row_height();
            const int x = spot->second + preedit_width(std::max(input_.preedit().cursor, 0));
            const int y = (spot->first - verticalScrollBar()->value()) * row_height;
            return QRect(viewport()->mapTo(this, QPoint(x, y)), QSize(1, row_height));
        }
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return surrounding_text().cursor;
        case Qt::ImSurroundingText:
            return surrounding_text().text;
        case Qt::ImAnchorPosition:
            return surrounding_text().anchor;
        case Qt::ImAbsolutePosition: {
            const SurroundingText s = surrounding_text();
            const uint64_t base = s.base >= kAbsolutePositionLimit ? 0 : s.base;
            return static_cast<int>(base + static_cast<uint64_t>(s.cursor));
        }
        case Qt::ImTextBeforeCursor: {
            const SurroundingText s = surrounding_text();
            return s.text.left(s.cursor);
        }
        case Qt::ImTextAfterCursor: {
            const SurroundingText s = surrounding_text();
            return s.text.mid(s.cursor);
        }
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Drag and drop -------------------------------------------------------------------------

namespace {

template <class Event>
void accept_urls_or_text(Event* event) {
    const QMimeData* data = event->mimeData();
    if (data && (data->hasUrls() || data->hasText())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

}  // namespace

void TextView::dragEnterEvent(QDragEnterEvent* event) { accept_urls_or_text(event); }

void TextView::dragMoveEvent(QDragMoveEvent* event) { accept_urls_or_text(event); }

void TextView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    EditController* controller = controller_;
    if (!doc_ || !controller || !data) {
        event->ignore();
        return;
    }
    if (data->hasUrls()) {
        // Files win: text that comes with them is not inserted.
        for (const QUrl& url : data->urls()) {
            const QString path = url.toLocalFile();
            if (!path.isEmpty()) emit fileDropped(path);
        }
        event->acceptProposedAction();
        return;
    }
    if (data->hasText()) {
        const uint64_t offset = position_at(event->position().toPoint());
        controller->paste_text_at(offset, data->text());
        event->acceptProposedAction();
        after_user_action(true);
        return;
    }
    event->ignore();
}

}  // namespace zun_app
