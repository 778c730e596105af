// Carries out every editing command of a text tab at all carets at once:
// typing with bracket pairing, deleting by code point and by word, new lines
// with auto-indent, tabs, cut, copy and paste (line by line over several
// carets), undo and redo with the carets of the undone step, select all,
// and the replace operations of the find bar and the previews. It chooses
// the undo group key that decides which edits undo together and keeps the
// caret set consistent while the text under it shifts. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_view/editing/caret.h"
#include "app/text_view/editing/indent_style.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "editor/document/document.h"
#include "editor/buffer/piece_table.h"
#include "editor/buffer/range.h"

namespace zun_app {

class CaretSet;

class EditController : public QObject {
    Q_OBJECT

public:
    // Command kinds for undo grouping (last_kind).
    static constexpr uint32_t kNoKind = 0;
    static constexpr uint32_t kTyping = 1;
    static constexpr uint32_t kDeleteBackward = 2;
    static constexpr uint32_t kDeleteForward = 3;
    static constexpr uint32_t kOtherEdit = 4;

    // Copying more than this is refused: the clipboard holds the text as
    // UTF-16, twice its size, and a copy of a multi-gigabyte selection would
    // exhaust memory and take unsaved work down with the process.
    static constexpr uint64_t kMaxCopyBytes = uint64_t{256} << 20;
    // From this many ranges, replacing them rebuilds the span they cover
    // (when it is at most the span size) as one erase and one insert.
    static constexpr size_t kBulkReplaceRanges = 64;
    static constexpr uint64_t kBulkReplaceSpanBytes = uint64_t{64} << 20;

    // The carets of one undo step and the text they belong to: the root of
    // the document's text when they were taken. Undo and redo restore a
    // snapshot only when the document comes back to exactly that text, so
    // a step made outside the controller never gets another step's carets.
    struct CaretSnapshot {
        std::vector<Caret> carets;
        editor::PieceTable::NodePtr text;
    };

    EditController(editor::Document* document, CaretSet* caret_set, QObject* parent = nullptr);
    ~EditController() override;
    EditController(const EditController&) = delete;
    EditController& operator=(const EditController&) = delete;

    // Binds another document (or none): typing state and caret stacks are
    // cleared and the indentation is resolved again.
    void set_document(editor::Document* document);
    // Stores the indentation settings and resolves them, unless all three
    // equal the stored ones.
    void apply_indent_config(bool auto_detect_enabled, IndentStyle::TabBehavior behavior, int width);
    // The indentation from the settings or, with auto-detection, guessed
    // from the start of the text; indentChanged when it changed.
    void resolve_indent();

    void type_text(const QString& text);
    void backspace();
    void delete_forward();
    void delete_word_backward();
    void delete_word_forward();
    void insert_newline();
    void insert_tab();
    // Copies, then erases every selection; erases nothing when the copy was
    // refused.
    void cut();
    // True when something was put on the clipboard.
    bool copy();
    void paste();
    void undo();
    void redo();
    void select_all();

    // Inserts at `offset` as an undo step of its own; the carets stay (drops).
    void paste_text_at(uint64_t offset, const QString& text);
    // Erases [from, to) as it stands, with no bracket rule (a part of a CR LF
    // pair takes the whole pair), and leaves one caret at `from`. The text
    // typed next joins this undo step whatever it is: an input method that
    // replaces text and then commits the new text makes one step. An empty
    // range erases nothing and starts no step.
    void erase_range_in_group(uint64_t from, uint64_t to);
    // Replaces [start, end) and puts one caret after the new text.
    void replace_primary(uint64_t start, uint64_t end, const QString& text);
    // Replaces every range as one undo step; one caret after the replacement
    // of the lowest range. Ranges are clamped to the text, and a range that
    // overlaps a later one is cut where the later one starts.
    void replace_ranges(std::vector<editor::Range> ranges, const QString& text);
    void replace_ranges_cased(std::vector<editor::Range> ranges, const std::vector<std::string>& replacements);
    // Erases [from, from + length) and inserts `text` where `to` lands after
    // the erase; the primary caret spans the inserted text.
    void move_text(uint64_t from, uint64_t length, uint64_t to, const QString& text);
    // A caret move the view made: the next command starts a new undo group.
    void on_caret_moved_externally();

    // ASCII letters and digits, "_", and units above 127 that Qt calls a
    // letter or number.
    static bool is_word_char_qchar(QChar c);
    // The length of the code point before / at `pos` by its UTF-8 bytes
    // (0 at the start / at or past the end).
    static uint64_t prev_codepoint_byte_len(const editor::Document& document, uint64_t pos);
    static uint64_t next_codepoint_byte_len(const editor::Document& document, uint64_t pos);

    editor::Document* document() const { return doc_; }
    // The carets it edits at (not owned): those of the tab's view.
    const CaretSet* caret_set() const { return carets_; }
    // Blocks every change; copy and select all still work.
    bool read_only() const { return read_only_; }
    void set_read_only(bool on) { read_only_ = on; }
    // The indentation in use: from the settings, or guessed from the text.
    const IndentStyle& indent() const { return indent_; }
    // The indentation width from the settings.
    int indent_width() const { return indent_width_; }
    // The kind of the last command, for undo grouping.
    uint32_t last_kind() const { return last_kind_; }
    // Undo and redo steps whose carets are kept.
    size_t undo_caret_steps() const { return undo_carets_.size(); }
    size_t redo_caret_steps() const { return redo_carets_.size(); }
    // The most bytes a copy puts on the clipboard (kMaxCopyBytes).
    void set_copy_limit(uint64_t bytes) { copy_limit_ = bytes; }

signals:
    void edited();
    void view_jumped();
    void indentChanged();
    // An outcome the user should read in the status bar (a refused copy).
    void statusMessage(const QString& text);

private:
    class StepRun;

    // Delete erases a whole grapheme cluster.
    QtGraphemeSegmenter segmenter_;

    bool can_edit() const;
    bool can_edit_at_carets() const;
    // Runs `step` at every caret (with the caret's index in the normalised
    // set), the last caret in the text first, then normalises and emits
    // edited.
    void apply_edits(const std::function<void(Caret&, size_t)>& step);
    // Erases [from, to) within the bounds of the caret being handled;
    // gives where the erase started.
    uint64_t erase_between(uint64_t from, uint64_t to);
    void erase_selection(Caret& c);
    void insert_at_caret(Caret& c, std::string_view bytes);
    void replace_sorted_ranges(std::vector<editor::Range> ranges,
                               const std::function<std::string_view(size_t)>& replacement_of);
    bool cr_breaks_lines() const;
    bool is_word_delete_space(unsigned char byte) const;
    uint64_t word_delete_start(uint64_t head) const;
    uint64_t word_delete_end(uint64_t head) const;
    // Puts the copy on the clipboard; refuses (with a status message) a copy
    // above the copy limit.
    bool put_on_clipboard(bool* refused);
    void start_new_group();
    // Decides the group for a command of `kind` and prepares the caret
    // snapshot its undo step will get.
    void begin_command(uint32_t kind, bool word = false);
    // The document edits of every command; they record the pending caret
    // snapshot when the document starts a new undo step.
    bool doc_insert(uint64_t offset, std::string_view bytes);
    uint64_t doc_erase(uint64_t offset, uint64_t length);
    void note_step_recorded();
    void on_document_change(const editor::Document::Change& change);
    void subscribe();
    // Undo and redo share this: `from` and `to` are the two caret stacks.
    void step_history(bool undoing);
    void clamp_carets();

    std::string line_break() const;
    std::string indent_before(uint64_t pos) const;
    uint64_t line_start_of(uint64_t pos) const;
    std::string copy_text(bool* refused) const;
    void reset_typing_state();

    editor::Document* doc_ = nullptr;  // not owned
    bool read_only_ = false;
    CaretSet* carets_ = nullptr;  // not owned
    uint32_t last_kind_ = kNoKind;
    bool last_word_ = false;
    uint64_t group_counter_ = 1;
    uint64_t group_key_ = 0;
    IndentStyle indent_;  // resolved: tabs, width 4 at first
    bool auto_detect_ = true;
    IndentStyle::TabBehavior tab_behavior_ = IndentStyle::TabBehavior::Spaces;
    int indent_width_ = 4;
    std::vector<CaretSnapshot> undo_carets_;
    std::vector<CaretSnapshot> redo_carets_;
    uint64_t copy_limit_ = kMaxCopyBytes;
    editor::Document::Subscription subscription_;
    // The key the document's last edit carried as far as the controller
    // knows: an edit with the same key joins that step.
    uint64_t doc_step_key_ = 0;
    // The snapshot for the undo step the current command may start.
    bool step_pending_ = false;
    CaretSnapshot step_snapshot_;
    bool step_text_progressive_ = false;
    int own_change_depth_ = 0;
    // Set by erase_range_in_group: the next typing joins its group.
    bool join_next_typing_ = false;
    StepRun* run_ = nullptr;  // the step run of the command under way
};

}  // namespace zun_app
