#include "app/text_view/editing/edit_controller.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <utility>

#include "app/text_view/editing/bracket_pairs.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/caret_steps.h"
#include "editor/encoding/utf8_sequence.h"

namespace zun_app {

namespace {

using editor::Document;
using editor::PieceTable;

// Word searches of the word deletes start small and widen up to this.
constexpr uint64_t kFirstWordWindow = 256;

using editor::encoding::is_utf8_continuation;

std::string utf8_of(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

unsigned char byte_at(const PieceTable& table, uint64_t offset) { return static_cast<unsigned char>(table.at(offset)); }

bool is_word_text(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return EditController::is_word_char_qchar(c); });
}

}  // namespace

// Runs one command's step at every caret, the last caret in the text first,
// so that no edit moves an offset that is still to be used. The carets
// already handled lie after every later edit; they are kept as offsets
// relative to a running shift, so each edit costs O(1) for them.
//
// A step may erase only between its neighbours: from the end of the next
// caret down to the start of the caret handled before it. A Backspace or
// Delete that would reach over a neighbour (carets inside one code point or
// one word) thus takes only its own bytes, and the neighbour its own, so
// together they erase the union of what each would erase alone.
class EditController::StepRun {
public:
    explicit StepRun(EditController& controller) : controller_(controller) { controller_.run_ = this; }
    ~StepRun() { controller_.run_ = nullptr; }
    StepRun(const StepRun&) = delete;
    StepRun& operator=(const StepRun&) = delete;

    void run(std::vector<Caret>& items, const std::function<void(Caret&, size_t)>& step) {
        std::vector<size_t> order(items.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].head > items[b].head; });
        done_.reserve(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t index = order[k];
            Caret& c = items[index];
            floor_ = k + 1 < order.size() ? items[order[k + 1]].end() : 0;
            if (!done_.empty()) {
                const Caret& above = items[done_.back()];
                ceiling_ = std::min(above.anchor + shift_, above.head + shift_);
            }
            step(c, index);
            c.preferred_column = Caret::kNoColumn;
            c.anchor -= shift_;
            c.head -= shift_;
            done_.push_back(index);
        }
        for (const size_t index : done_) {
            items[index].anchor += shift_;
            items[index].head += shift_;
        }
    }

    // Every document edit of a step reports here. Erases stay below the
    // carets already handled (the ceiling), so those only shift.
    void erased(uint64_t length) { shift_ -= length; }
    void inserted(uint64_t length) { shift_ += length; }

    uint64_t floor() const { return floor_; }
    uint64_t ceiling() const { return ceiling_; }

private:
    EditController& controller_;
    std::vector<size_t> done_;
    uint64_t shift_ = 0;  // modulo 2^64: stored offset + shift = real offset
    uint64_t floor_ = 0;
    uint64_t ceiling_ = UINT64_MAX;
};

EditController::EditController(Document* document, CaretSet* caret_set, QObject* parent)
    : QObject(parent), doc_(document), carets_(caret_set) {
    subscribe();
    resolve_indent();
}

EditController::~EditController() = default;

void EditController::subscribe() {
    subscription_.reset();
    if (!doc_) return;
    subscription_ = doc_->add_listener([this](const Document::Change& change) { on_document_change(change); });
}

void EditController::set_document(Document* document) {
    doc_ = document;
    reset_typing_state();
    group_key_ = 0;
    doc_step_key_ = 0;
    step_pending_ = false;
    undo_carets_.clear();
    redo_carets_.clear();
    subscribe();
    resolve_indent();
}

void EditController::apply_indent_config(bool auto_detect_enabled, IndentStyle::TabBehavior behavior, int width) {
    if (auto_detect_enabled == auto_detect_ && behavior == tab_behavior_ && width == indent_width_) return;
    auto_detect_ = auto_detect_enabled;
    tab_behavior_ = behavior;
    indent_width_ = width;
    resolve_indent();
}

void EditController::resolve_indent() {
    IndentStyle style;
    if (auto_detect_) {
        if (!doc_) return;
        style = IndentStyle::detect_in(*doc_);
    } else {
        style = IndentStyle::configured(tab_behavior_, indent_width_);
    }
    if (style == indent_) return;
    indent_ = style;
    emit indentChanged();
}

// Preconditions -----------------------------------------------------------------

bool EditController::can_edit() const { return !read_only_ && doc_ && !doc_->read_only(); }

bool EditController::can_edit_at_carets() const { return can_edit() && carets_; }

void EditController::reset_typing_state() {
    last_kind_ = kNoKind;
    last_word_ = false;
    join_next_typing_ = false;
}

void EditController::on_caret_moved_externally() { reset_typing_state(); }

// Undo groups -----------------------------------------------------------------

void EditController::start_new_group() {
    ++group_counter_;
    group_key_ = group_counter_;
}

void EditController::begin_command(uint32_t kind, bool word) {
    const bool join = join_next_typing_;
    join_next_typing_ = false;
    bool fresh = true;
    if (kind == kTyping) fresh = !(join || (last_kind_ == kTyping && last_word_ && word));
    if (kind == kDeleteBackward || kind == kDeleteForward) fresh = last_kind_ != kind;
    if (fresh) start_new_group();
    last_kind_ = kind;
    last_word_ = kind == kTyping && word;

    // The document joins this command's edits to its last step only when
    // that step carries the same key; otherwise the first edit starts a
    // step, which gets the carets as they are now.
    step_pending_ = group_key_ == 0 || group_key_ != doc_step_key_;
    if (step_pending_) {
        step_snapshot_.carets = carets_ ? carets_->items : std::vector<Caret>{};
        step_snapshot_.text = doc_->table.snapshot().root;
        step_text_progressive_ = doc_->table.is_progressive();
    }
}

void EditController::note_step_recorded() {
    if (step_pending_) {
        if (carets_) {
            undo_carets_.push_back(std::move(step_snapshot_));
            redo_carets_.clear();
        }
        step_snapshot_ = {};
        step_pending_ = false;
    }
    doc_step_key_ = group_key_;
}

bool EditController::doc_insert(uint64_t offset, std::string_view bytes) {
    if (bytes.empty()) return false;
    ++own_change_depth_;
    const bool ok = doc_->insert(offset, bytes, group_key_);
    --own_change_depth_;
    if (!ok) return false;
    note_step_recorded();
    if (run_) run_->inserted(bytes.size());
    return true;
}

uint64_t EditController::doc_erase(uint64_t offset, uint64_t length) {
    if (length == 0) return 0;
    ++own_change_depth_;
    const uint64_t removed = doc_->erase(offset, length, group_key_).size();
    --own_change_depth_;
    if (removed == 0) return 0;
    note_step_recorded();
    if (run_) run_->erased(removed);
    return removed;
}

void EditController::on_document_change(const Document::Change& change) {
    if (change.kind == Document::Change::kLineIndex) {
        // The first edit of a file still being indexed completes the index
        // and rebuilds the root before it edits: the text the pending
        // snapshot belongs to is that rebuilt root.
        if (step_pending_ && step_text_progressive_ && !doc_->table.is_progressive()) {
            step_snapshot_.text = doc_->table.snapshot().root;
            step_text_progressive_ = false;
        }
        return;
    }
    if (own_change_depth_ > 0) return;
    // A step the controller did not make (the tab's own operations, a
    // line-ending or encoding change, a reload): the next edit starts a new
    // document step, and no redo snapshot can be reached any more.
    doc_step_key_ = 0;
    redo_carets_.clear();
    if (change.kind == Document::Change::kReset) undo_carets_.clear();
}

void EditController::clamp_carets() {
    if (carets_ && doc_) carets_->clamp_to(doc_->table.size());
}

// Edits at every caret -----------------------------------------------------------

void EditController::apply_edits(const std::function<void(Caret&, size_t)>& step) {
    clamp_carets();
    StepRun run(*this);
    run.run(carets_->items, step);
    carets_->normalize_and_dedup();
    emit edited();
}

uint64_t EditController::erase_between(uint64_t from, uint64_t to) {
    if (run_) {
        from = std::max(from, run_->floor());
        to = std::min(to, run_->ceiling());
    }
    if (to > from) doc_erase(from, to - from);
    return std::min(from, to);
}

void EditController::erase_selection(Caret& c) {
    const uint64_t lo = c.start();
    doc_erase(lo, c.end() - lo);
    c.anchor = lo;
    c.head = lo;
}

void EditController::insert_at_caret(Caret& c, std::string_view bytes) {
    const uint64_t at = c.head;
    const bool ok = doc_insert(at, bytes);
    c.head = ok ? at + bytes.size() : at;
    c.anchor = c.head;
}

void EditController::type_text(const QString& text) {
    if (!can_edit_at_carets() || text.isEmpty()) return;
    begin_command(kTyping, is_word_text(text));
    const std::string bytes = utf8_of(text);
    const bool single = text.size() == 1 && text.front().unicode() < 256;
    const char ch = single ? static_cast<char>(text.front().unicode()) : 0;
    const PieceTable& table = doc_->table;
    apply_edits([&](Caret& c, size_t) {
        const uint64_t head = c.head;
        if (single && !c.has_selection() && Brackets::is_closer(ch) &&
            Brackets::should_skip_over(ch, head < table.size() ? byte_at(table, head) : 0)) {
            c.anchor = c.head = head + 1;
            return;
        }
        if (single) {
            const Brackets::OpenerAction action = Brackets::opener_action(ch, head > 0 ? byte_at(table, head - 1) : 0);
            if (action.pair) {
                const uint64_t lo = c.start();
                const uint64_t hi = c.end();
                if (!c.has_selection()) {
                    const char pair[2] = {action.opener, action.closer};
                    const bool ok = doc_insert(head, std::string_view(pair, 2));
                    c.anchor = c.head = ok ? head + 1 : head;
                } else {
                    doc_insert(hi, std::string_view(&action.closer, 1));
                    const bool opened = doc_insert(lo, std::string_view(&action.opener, 1));
                    c.anchor = lo + (opened ? 1 : 0);
                    c.head = hi + (opened ? 1 : 0);
                }
                return;
            }
        }
        if (c.has_selection()) erase_selection(c);
        insert_at_caret(c, bytes);
    });
}

void EditController::backspace() {
    if (!can_edit_at_carets()) return;
    begin_command(kDeleteBackward);
    const PieceTable& table = doc_->table;
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) {
            erase_selection(c);
            return;
        }
        const uint64_t head = c.head;
        if (head == 0) return;
        if (head < table.size() && Brackets::is_empty_pair(byte_at(table, head - 1), byte_at(table, head))) {
            c.anchor = c.head = erase_between(head - 1, head + 1);
            return;
        }
        // A CR LF pair goes as a whole, so raw CRLF files keep their endings.
        const ByteSpan span = backspace_span(table, head);
        c.anchor = c.head = erase_between(span.start, span.end);
    });
}

void EditController::delete_forward() {
    if (!can_edit_at_carets()) return;
    begin_command(kDeleteForward);
    const PieceTable& table = doc_->table;
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) {
            erase_selection(c);
            return;
        }
        if (c.head >= table.size()) return;
        const ByteSpan span = delete_cluster_span(table, segmenter_, c.head);
        c.anchor = c.head = erase_between(span.start, span.end);
    });
}

// Whitespace for the word deletes: space, TAB and LF; a CR only where it
// is part of the document's line break.
bool EditController::is_word_delete_space(unsigned char byte) const {
    if (byte == ' ' || byte == '\t' || byte == '\n') return true;
    return byte == '\r' && cr_breaks_lines();
}

bool EditController::cr_breaks_lines() const { return doc_->keep_bytes && doc_->eol != editor::EolKind::Lf; }

uint64_t EditController::word_delete_start(uint64_t head) const {
    const PieceTable& table = doc_->table;
    for (uint64_t window = kFirstWordWindow;; window *= 4) {
        window = std::min(window, kCaretWindowBytes);
        const uint64_t from = head - std::min(head, window);
        const std::string text = table.substr(from, head - from);
        size_t i = text.size();
        while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
        while (i > 0 && !is_word_delete_space(static_cast<unsigned char>(text[i - 1]))) --i;
        if (i > 0 || from == 0) return from + i;
        if (window == kCaretWindowBytes) {
            // The window ran out inside one word: erase no more than it,
            // from a code point boundary.
            size_t k = 0;
            while (k < 3 && k < text.size() && is_utf8_continuation(static_cast<unsigned char>(text[k]))) ++k;
            return from + k;
        }
    }
}

uint64_t EditController::word_delete_end(uint64_t head) const {
    const PieceTable& table = doc_->table;
    const uint64_t size = table.size();
    for (uint64_t window = kFirstWordWindow;; window *= 4) {
        window = std::min(window, kCaretWindowBytes);
        const uint64_t to = head + std::min(size - head, window);
        const std::string text = table.substr(head, to - head);
        size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        while (i < text.size() && !is_word_delete_space(static_cast<unsigned char>(text[i]))) ++i;
        if (i < text.size() || to == size) return head + i;
        if (window == kCaretWindowBytes) {
            size_t k = i;
            if (k < text.size() || to < size) {
                // Cut before a code point that reaches past the window.
                const std::string more = table.substr(to, 1);
                if (!more.empty() && is_utf8_continuation(static_cast<unsigned char>(more[0]))) {
                    while (k > 0 && is_utf8_continuation(static_cast<unsigned char>(text[k - 1]))) --k;
                    if (k > 0) --k;
                }
            }
            return head + k;
        }
    }
}

void EditController::delete_word_backward() {
    if (!can_edit_at_carets()) return;
    begin_command(kDeleteBackward);
    // Always a new group, which a following Backspace joins.
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) {
            erase_selection(c);
            return;
        }
        if (c.head == 0) return;
        c.anchor = c.head = erase_between(word_delete_start(c.head), c.head);
    });
}

void EditController::delete_word_forward() {
    if (!can_edit_at_carets()) return;
    begin_command(kDeleteForward);
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) {
            erase_selection(c);
            return;
        }
        if (c.head >= doc_->table.size()) return;
        erase_between(c.head, word_delete_end(c.head));
    });
}

// New lines and tabs ---------------------------------------------------------------

std::string EditController::line_break() const {
    if (!doc_->keep_bytes) return "\n";  // normalised text holds LF only
    switch (doc_->eol) {
        case editor::EolKind::Crlf:
            return "\r\n";
        case editor::EolKind::Cr:
            return "\r";
        case editor::EolKind::Lf:
            break;
    }
    return "\n";
}

uint64_t EditController::line_start_of(uint64_t pos) const {
    const PieceTable& table = doc_->table;
    const uint64_t lf_start = std::min(table.offset_of_line(table.line_at(pos)), pos);
    if (!(doc_->keep_bytes && doc_->eol == editor::EolKind::Cr)) return lf_start;
    // A raw CR file: its lines end at CRs, which the line index does not
    // know; look back a bounded window for the last one.
    const uint64_t from = std::max(lf_start, pos - std::min(pos, kCaretWindowBytes));
    const std::string before = table.substr(from, pos - from);
    const size_t cr = before.rfind('\r');
    if (cr != std::string::npos) return from + cr + 1;
    return from == lf_start ? lf_start : pos;
}

std::string EditController::indent_before(uint64_t pos) const {
    const uint64_t start = line_start_of(pos);
    const std::string head = doc_->table.substr(start, std::min(pos - start, kCaretWindowBytes));
    const size_t n = head.find_first_not_of(" \t");
    return n == std::string::npos ? head : head.substr(0, n);
}

void EditController::insert_newline() {
    if (!can_edit_at_carets()) return;
    begin_command(kOtherEdit);
    const std::string brk = line_break();
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) erase_selection(c);
        insert_at_caret(c, brk + indent_before(c.head));
    });
}

void EditController::insert_tab() {
    if (!can_edit_at_carets()) return;
    begin_command(kOtherEdit);
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) erase_selection(c);
        if (indent_.kind == IndentStyle::TabBehavior::Tabs) {
            insert_at_caret(c, "\t");
            return;
        }
        const int width = std::max(indent_.width, 1);
        const int column = visual_column_at(doc_->table, line_start_of(c.head), c.head, width);
        insert_at_caret(c, std::string(static_cast<size_t>(width - column % width), ' '));
    });
}

// Clipboard -----------------------------------------------------------------------

std::string EditController::copy_text(bool* refused) const {
    *refused = false;
    const PieceTable& table = doc_->table;
    uint64_t total = 0;
    size_t pieces = 0;
    for (const Caret& c : carets_->items) {
        if (!c.has_selection()) continue;
        total += std::min(c.end(), table.size()) - std::min(c.start(), table.size());
        ++pieces;
    }
    if (pieces > 0) {
        total += pieces - 1;
        if (total > copy_limit_) {
            *refused = true;
            return {};
        }
        std::string out;
        out.reserve(total);
        bool first = true;
        for (const Caret& c : carets_->items) {
            if (!c.has_selection()) continue;
            if (!first) out.push_back('\n');
            first = false;
            out += table.substr(c.start(), c.end() - c.start());
        }
        return out;
    }
    const uint64_t head = std::min(carets_->primary().head, table.size());
    const uint32_t line = table.line_at(head);
    const uint64_t start = table.offset_of_line(line);
    const uint64_t end = table.next_line_start(line);
    if (end - start > copy_limit_) {
        *refused = true;
        return {};
    }
    return table.substr(start, end - start);
}

bool EditController::put_on_clipboard(bool* refused) {
    const std::string text = copy_text(refused);
    if (*refused) {
        emit statusMessage(tr("The selection is larger than %1 MiB and was not copied.")
                               .arg(static_cast<qulonglong>(copy_limit_ >> 20)));
        return false;
    }
    if (text.empty()) return false;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                                          QClipboard::Clipboard);
    return true;
}

bool EditController::copy() {
    if (!doc_ || !carets_) return false;
    bool refused = false;
    return put_on_clipboard(&refused);
}

void EditController::cut() {
    if (!can_edit_at_carets()) return;
    bool refused = false;
    put_on_clipboard(&refused);
    if (refused) return;  // erasing what could not be copied would lose it
    begin_command(kOtherEdit);
    apply_edits([&](Caret& c, size_t) {
        if (c.has_selection()) erase_selection(c);
    });
}

void EditController::paste() {
    if (!can_edit_at_carets()) return;
    const QString clip = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (clip.isEmpty()) return;
    begin_command(kOtherEdit);
    const std::string whole = utf8_of(clip);
    std::vector<std::string_view> lines;
    for (size_t from = 0;;) {
        const size_t lf = whole.find('\n', from);
        if (lf == std::string::npos) {
            lines.emplace_back(std::string_view(whole).substr(from));
            break;
        }
        lines.emplace_back(std::string_view(whole).substr(from, lf - from));
        from = lf + 1;
    }
    // The carets in the order of the set (document order once normalised):
    // caret k of that order receives line k.
    clamp_carets();
    const bool per_caret = carets_->items.size() >= 2 && lines.size() == carets_->items.size();
    apply_edits([&](Caret& c, size_t index) {
        if (c.has_selection()) erase_selection(c);
        insert_at_caret(c, per_caret ? lines[index] : std::string_view(whole));
    });
}

// Undo and redo -------------------------------------------------------------------

void EditController::step_history(bool undoing) {
    if (read_only_ || !doc_) return;
    std::vector<CaretSnapshot>& from = undoing ? undo_carets_ : redo_carets_;
    std::vector<CaretSnapshot>& to = undoing ? redo_carets_ : undo_carets_;
    const PieceTable::NodePtr before = doc_->table.snapshot().root;
    ++own_change_depth_;
    const bool stepped = undoing ? doc_->undo() : doc_->redo();
    --own_change_depth_;
    if (!stepped) return;
    if (carets_) {
        // Only the snapshot taken on exactly the text the document returned
        // to belongs to the step; snapshots above it are of steps that no
        // longer exist.
        const PieceTable::NodePtr now = doc_->table.snapshot().root;
        for (size_t k = from.size(); k-- > 0;) {
            if (from[k].text != now) continue;
            to.push_back({carets_->items, before});
            carets_->items = std::move(from[k].carets);
            from.erase(from.begin() + static_cast<std::ptrdiff_t>(k), from.end());
            break;
        }
        clamp_carets();
    }
    reset_typing_state();
    group_key_ = 0;
    doc_step_key_ = 0;
    step_pending_ = false;
    emit edited();
    emit view_jumped();
}

void EditController::undo() { step_history(true); }

void EditController::redo() { step_history(false); }

void EditController::select_all() {
    if (!doc_ || !carets_) return;
    carets_->items.assign(1, Caret::spanning(0, doc_->table.size()));
    reset_typing_state();
}

// Operations for the rest of the tab ------------------------------------------------

void EditController::paste_text_at(uint64_t offset, const QString& text) {
    if (!can_edit()) return;
    begin_command(kOtherEdit);
    doc_insert(std::min(offset, doc_->table.size()), utf8_of(text));
    emit edited();
}

void EditController::erase_range_in_group(uint64_t from, uint64_t to) {
    if (!can_edit_at_carets()) return;
    const PieceTable& table = doc_->table;
    from = std::min(from, table.size());
    to = std::clamp(to, from, table.size());
    if (to == from) return;
    if (is_inside_crlf(table, from)) --from;
    if (is_inside_crlf(table, to)) ++to;
    begin_command(kTyping);
    doc_erase(from, to - from);
    carets_->items.assign(1, Caret::at(from));
    join_next_typing_ = true;
    emit edited();
}

void EditController::replace_primary(uint64_t start, uint64_t end, const QString& text) {
    if (!can_edit_at_carets()) return;
    begin_command(kOtherEdit);
    const uint64_t size = doc_->table.size();
    start = std::min(start, size);
    end = std::clamp(end, start, size);
    const std::string bytes = utf8_of(text);
    if (end > start) doc_erase(start, end - start);
    const bool ok = doc_insert(start, bytes);
    carets_->items.assign(1, Caret::at(start + (ok ? bytes.size() : 0)));
    carets_->normalize_and_dedup();
    emit edited();
    emit view_jumped();
}

void EditController::replace_sorted_ranges(std::vector<editor::Range> ranges,
                                           const std::function<std::string_view(size_t)>& replacement_of) {
    begin_command(kOtherEdit);
    const uint64_t size = doc_->table.size();
    std::vector<size_t> order(ranges.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranges[a].start > ranges[b].start; });
    // Many ranges close together become one erase and one insert of the
    // rebuilt span: the same text and the same single undo step, without
    // an edit (and a change notice to every listener) per range.
    if (ranges.size() >= kBulkReplaceRanges) {
        std::vector<std::pair<editor::Range, size_t>> cut;  // clamped as below, ascending
        cut.reserve(order.size());
        uint64_t bound = size;
        for (const size_t k : order) {
            const uint64_t start = std::min(ranges[k].start, bound);
            cut.push_back({{start, std::clamp(ranges[k].end, start, bound)}, k});
            bound = start;
        }
        std::reverse(cut.begin(), cut.end());
        const uint64_t from = cut.front().first.start;
        const uint64_t to = std::max(from, cut.back().first.end);
        if (to - from <= kBulkReplaceSpanBytes) {
            const std::string old = doc_->table.substr(from, to - from);
            std::string rebuilt;
            uint64_t at = from;
            for (const auto& [range, k] : cut) {
                rebuilt.append(old, at - from, range.start - at).append(replacement_of(k));
                at = range.end;
            }
            rebuilt.append(old, at - from, std::string::npos);
            if (to > from) doc_erase(from, to - from);
            const bool ok = doc_insert(from, rebuilt);
            carets_->items.assign(1, Caret::at(from + (ok ? replacement_of(cut.front().second).size() : 0)));
            carets_->normalize_and_dedup();
            emit edited();
            emit view_jumped();
            return;
        }
    }
    uint64_t limit = size;  // the start of the range handled before
    uint64_t caret = 0;
    for (const size_t k : order) {
        const uint64_t start = std::min(ranges[k].start, limit);
        const uint64_t end = std::clamp(ranges[k].end, start, limit);
        const std::string_view bytes = replacement_of(k);
        if (end > start) doc_erase(start, end - start);
        const bool ok = doc_insert(start, bytes);
        caret = start + (ok ? bytes.size() : 0);
        limit = start;
    }
    carets_->items.assign(1, Caret::at(caret));
    carets_->normalize_and_dedup();
    emit edited();
    emit view_jumped();
}

void EditController::replace_ranges(std::vector<editor::Range> ranges, const QString& text) {
    if (!can_edit_at_carets() || ranges.empty()) return;
    const std::string bytes = utf8_of(text);
    replace_sorted_ranges(std::move(ranges), [&](size_t) { return std::string_view(bytes); });
}

void EditController::replace_ranges_cased(std::vector<editor::Range> ranges,
                                          const std::vector<std::string>& replacements) {
    if (!can_edit_at_carets() || ranges.empty() || ranges.size() != replacements.size()) return;
    replace_sorted_ranges(std::move(ranges), [&](size_t k) { return std::string_view(replacements[k]); });
}

void EditController::move_text(uint64_t from, uint64_t length, uint64_t to, const QString& text) {
    if (!can_edit()) return;
    begin_command(kOtherEdit);
    const uint64_t size = doc_->table.size();
    from = std::min(from, size);
    length = std::min(length, size - from);
    to = std::min(to, size);
    doc_erase(from, length);
    const uint64_t target = to <= from + length ? std::min(to, from) : to - length;
    const std::string bytes = utf8_of(text);
    const bool ok = doc_insert(target, bytes);
    if (carets_) carets_->set_primary_range(target, target + (ok ? bytes.size() : 0));
    emit edited();
}

// Static helpers -------------------------------------------------------------------

bool EditController::is_word_char_qchar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) {
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    }
    return c.isLetterOrNumber();
}

uint64_t EditController::prev_codepoint_byte_len(const Document& document, uint64_t pos) {
    pos = std::min(pos, document.table.size());
    if (pos == 0) return 0;
    const uint64_t n = std::min<uint64_t>(pos, 4);
    const std::string before = document.table.substr(pos - n, n);
    for (uint64_t k = 1; k <= before.size(); ++k) {
        if (!is_utf8_continuation(static_cast<unsigned char>(before[before.size() - k]))) return k;
    }
    return 1;
}

uint64_t EditController::next_codepoint_byte_len(const Document& document, uint64_t pos) {
    const uint64_t size = document.table.size();
    if (pos >= size) return 0;
    const unsigned char lead = byte_at(document.table, pos);
    uint64_t n = 1;
    if (lead >= 0xC0 && lead <= 0xDF) n = 2;
    if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    if (lead >= 0xF0 && lead <= 0xF7) n = 4;
    return std::min(n, size - pos);
}

}  // namespace zun_app
