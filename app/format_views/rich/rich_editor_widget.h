// The document tab of rich documents and books (every file a rich-format
// plug-in reads, and the text extracted from a PDF): one QTextDocument on
// the paper sheet under a formatting toolbar that offers what the format can
// store, the document's raw metadata block in a second, plain editor, books
// loaded chapter by chapter while the window keeps running, and saving
// through the save pipeline into the format the target's extension names.
//
// The tab never parses a format itself: it reads through its codec and
// writes through the plug-in that writes the target's extension.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/editor_tab/tab/document_tab.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/format_views/zoom/zoom_model.h"
#include "editor/recovery/fingerprint.h"

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QTextBlock;
class QTextDocument;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace editor {
class PluginManager;
namespace recovery {
struct Record;
}
}  // namespace editor

namespace richtext {
class IRichFormatCodec;
}

namespace zun_app {

class FindBar;
class LinkPopover;
class PaperTextEdit;
class RecoveryBanner;
class RichDocumentBuilder;
class ZoomControl;

class RichEditorWidget : public DocumentTab {
    Q_OBJECT

public:
    struct Needle;
    // The entries of the paragraph style box.
    enum ParaStyle : int {
        Body = 0,
        Heading1 = 1,
        Heading2 = 2,
        Heading3 = 3,
        Quote = 4,
        Code = 5,
    };

    // A book shows this many chapters in the turn that opens it, then this
    // many more in each later turn of the event loop.
    static constexpr int kFirstBatch = 2;
    static constexpr int kLaterBatch = 4;
    // While the user types, the word count is sent at most this often.
    static constexpr int kWordCountIntervalMs = 300;
    // The description toggle's icons, for the paper shown and hidden.
    static constexpr char kShowDescriptionIcon[] = ":/wysiwyg/code.svg";
    static constexpr char kHideDescriptionIcon[] = ":/wysiwyg/code-hide.svg";
    // The match list stops at this many matches and says so; Replace All
    // still replaces every match in the range.
    static constexpr int kMatchCap = 10000;
    // After an edit with the find bar open, the matches are found again once
    // typing pauses this long.
    static constexpr int kMatchRefreshDelayMs = 150;

    // Unsaved edits from a record that wait for the user's answer on the
    // recovery banner: the plug-in's patch (empty after a failure) and the
    // file's name.
    struct PendingRecovery {
        QByteArray patch;
        QString name;
    };

    // `codec` (may be null: every toolbar feature, nothing to load) and
    // `plugins` outlive the tab.
    RichEditorWidget(const richtext::IRichFormatCodec* codec, editor::PluginManager& plugins,
                     QWidget* parent = nullptr);
    ~RichEditorWidget() override;

    // Reads the file and shows it; a book is still filling in when this
    // returns true. False leaves the path and what the tab shows as they
    // were (a book that was still arriving stays as far as it came).
    bool load_file(const std::filesystem::path& path);
    // Shows text extracted from a PDF as a modified document without a file.
    void set_extracted_text(const QString& text);
    QTextDocument* document() const;
    // The words of the document: runs of characters between white space.
    int word_count() const;
    // Stops a book that is still arriving; what arrived stays.
    void cancel_progressive_load();
    // Keeps the file's bytes and fingerprint as the base that unsaved edits
    // are stored against (only with a codec that has a recovery channel).
    void take_base(const std::filesystem::path& path, const QByteArray& bytes);
    // Switches between the paper and the editor of the metadata block, and
    // writes that editor's text back into the document.
    void toggle_description();
    void flush_description();

    // The codec reads the next load; the window hands the tab another one
    // when Save As gave the file another format. The toolbar follows it.
    const richtext::IRichFormatCodec* codec() const { return codec_; }
    void set_codec(const richtext::IRichFormatCodec* codec);

    // True while chapters are still arriving, or when the document holds only
    // part of a book (a load was stopped): such a document is never saved.
    bool loading() const { return loading_; }
    bool holds_partial_book() const { return partial_; }

    // The base kept for recovery.
    const QByteArray& base_bytes() const { return base_bytes_; }
    const std::optional<editor::recovery::Fingerprint>& base_fingerprint() const { return base_fingerprint_; }

    // Recovery of unsaved edits as the codec's patch against the base.
    // restore_recovery gives one of the kRestore outcomes; every outcome but
    // kRestoreApplied leaves the tab read-only behind the recovery banner.
    static constexpr int kRestoreApplied = 0;
    static constexpr int kRestoreConflict = 1;
    static constexpr int kRestoreNotFitting = 2;
    static constexpr int kRestoreBaseMissing = 3;
    static constexpr int kRestoreFailed = 5;
    int restore_recovery(const editor::recovery::Record& record);
    // The patch applied to `base` into the paper; the document is untouched
    // unless Applied.
    PluginRichCodec::RecoveryApply apply_into_view(const QByteArray& base, const QByteArray& patch,
                                                   size_t* failing_hunk);
    RecoveryBanner* recovery_banner() const { return recovery_banner_; }

    // Find and replace in the editor shown, through the find bar.
    void open_find_bar(bool replace);
    void hide_find_bar();
    void rich_update_insel();
    void rich_refresh_matches();
    void rich_update_status();
    void rich_navigate(int direction);
    void rich_replace_one();
    void rich_replace_all();
    FindBar* find_bar() const { return find_bar_; }
    // The (start, end) positions of the matches in the active document.
    const QList<QPair<int, int>>& matches() const { return matches_; }
    int current_match() const { return current_match_; }
    // The match list stopped at kMatchCap.
    bool matches_capped() const { return matches_capped_; }

    // DocumentTab.
    bool can_recover() const override;
    RecoveryCapture capture_recovery() const override;
    RecoveryCapture capture_recovery_without_base() const override { return capture_recovery(); }
    bool recovery_decision_pending() const override;
    void show_find() override { open_find_bar(false); }
    void show_replace() override { open_find_bar(true); }
    bool is_dirty() const override;
    bool path_empty() const override;
    std::filesystem::path current_path() const override;
    bool save() override;
    bool save_as(const std::filesystem::path& target) override;
    bool last_save_cancelled() const override { return last_save_cancelled_; }
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void select_all() override;

    // Formatting.
    void merge_caret_format(const QTextCharFormat& format);
    void sync_format_state();
    void toggle_list(bool numbered);
    void apply_paragraph_style(ParaStyle style);
    static ParaStyle style_of_block(const QTextBlock& block);
    QFont style_font(ParaStyle style) const;
    void sync_paragraph_combo();

    // The document and cursor of the editor shown: the metadata editor in
    // description mode, else the paper.
    QTextDocument* active_doc() const;
    QTextCursor active_cursor() const;
    void set_active_cursor(const QTextCursor& cursor);

    void retint(QToolButton* button);
    void apply_toolbar_theme();

    // Links: runs of characters whose format is an anchor with an address.
    // Only "#anchor" (scrolled to) and http, https, ftp and mailto addresses
    // (handed to the desktop) are followed; anything else does nothing.
    void open_link(const QString& href);
    // The whole link under the caret, selected (a caret just after a link's
    // last character is in it); the caret without a selection elsewhere.
    QTextCursor find_anchor_run(const QTextCursor& caret) const;
    // Ctrl+K and the Link button: the popover for the link under the caret
    // (or closes it), else the link dialog.
    void link_action();
    void open_link_popover();
    void edit_link();
    void retarget_link(const QString& href);
    // Removes the link formatting from the selection, or from the link
    // under the caret.
    void remove_link();
    LinkPopover* link_popover() const { return link_popover_; }
    // Open requests that arrive this soon after the popover was dismissed
    // are the press that dismissed it.
    static constexpr int kPopoverReopenGuardMs = 200;

    // Pictures: decoded, named for the format's writer, added as image
    // resources with their received bytes kept in the document properties,
    // and inserted at the caret (with a centred italic caption).
    void insert_image_dialog();
    void insert_image(const QByteArray& bytes, const QString& mime, const QString& caption);
    // 1 + the largest number of an inserted picture's name ("inserted-3.png",
    // "img_inserted_7"), at most the largest int; 1 when there is none.
    int next_image_index() const;
    void stash_image(const char* data_property, const char* mime_property, const QString& name,
                     const QByteArray& bytes, const QString& mime);

signals:
    void wordCountChanged(int words);
    void statusMessage(const QString& text);
    void recoveryDiscarded();

private:
    // Construction.
    void build_toolbar();
    QComboBox* build_style_combo();
    QToolButton* add_tool_btn(QHBoxLayout* row, DocGlyph glyph, const QString& tip, bool checkable,
                              const char* role, const char* object_name, void (RichEditorWidget::*action)());
    void add_tool_sep(QHBoxLayout* row);
    void apply_icon_theme();
    void setup_zoom();
    void setup_keys();

    // Loading.
    bool begin_load(const QByteArray& bytes);
    void schedule_next_batch();
    void run_batch(uint32_t generation);
    void finalize_progressive_load();
    void refresh_after_batch(bool to_start);
    void show_load_indicator(int total);
    void update_load_indicator(int done);
    void hide_load_indicator();
    void leave_description_unsaved();
    void set_description_mode(bool shown);
    void set_path(const std::filesystem::path& path);
    void pick_recovery_codec();
    // Once Save As made the format one without a recovery channel.
    void tell_recovery_off();

    // Recovery.
    void wire_recovery_banner();
    void begin_recovery(PendingRecovery pending);
    void end_recovery(bool discarded);
    int fail_recovery();
    int hold_unapplied(PluginRichCodec::RecoveryApply result, size_t failing_hunk, PendingRecovery pending);

    // Find.
    void build_find_bar();
    QList<QPair<int, int>> find_in_range(const Needle& needle, int cap, bool* capped) const;
    void clear_highlights();
    void rich_paint_highlights();
    void select_match(int index);
    QString replacement_for(const QString& matched) const;

    // Saving.
    bool write_to(const std::filesystem::path& path);
    // Asks once before the first save over an RTF file another program
    // wrote; false when the user chose Save As or Cancel.
    bool agree_to_save_over_foreign_file();

    // Formatting.
    void toggle_bold();
    void toggle_italic();
    void toggle_underline();
    void toggle_strikethrough();
    void bullet_list() { toggle_list(false); }
    void numbered_list() { toggle_list(true); }
    void align(Qt::Alignment alignment);
    void align_left() { align(Qt::AlignLeft); }
    void align_center() { align(Qt::AlignHCenter); }
    void align_right() { align(Qt::AlignRight); }
    void align_justify() { align(Qt::AlignJustify); }
    void on_caret_moved();

    // Zoom.
    void on_zoom_changed(int percent, FitMode fit);
    void recompute_fit(FitMode mode);
    int fit_percent(FitMode mode) const;

    // Word count: sent on a timer while the document changes.
    void on_contents_changed();
    void send_word_count();

    const richtext::IRichFormatCodec* codec_;
    editor::PluginManager& plugins_;
    QVBoxLayout* column_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    PaperTextEdit* paper_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QComboBox* style_box_ = nullptr;
    QFont style_box_font_;
    ZoomControl* zoom_control_ = nullptr;
    ZoomModel* zoom_model_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* underline_ = nullptr;
    QToolButton* strikethrough_ = nullptr;
    QToolButton* bullet_list_ = nullptr;
    QToolButton* numbered_list_ = nullptr;
    QToolButton* align_left_ = nullptr;
    QToolButton* align_center_ = nullptr;
    QToolButton* align_right_ = nullptr;
    QToolButton* justify_ = nullptr;
    QToolButton* link_ = nullptr;
    QToolButton* image_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QToolButton* description_toggle_ = nullptr;
    QFrame* description_separator_ = nullptr;
    QList<QWidget*> lockable_controls_;
    QList<QToolButton*> tinted_buttons_;
    bool description_shown_ = false;

    std::unique_ptr<RichDocumentBuilder> builder_;
    QProgressBar* progress_ = nullptr;
    bool loading_ = false;
    // The document's changes are not passed on while this is set.
    bool signals_held_ = false;
    bool partial_ = false;
    bool read_only_before_load_ = false;
    uint32_t load_generation_ = 0;
    std::filesystem::path path_;

    const PluginRichCodec* recovery_codec_ = nullptr;
    RecoveryBanner* recovery_banner_ = nullptr;
    std::optional<PendingRecovery> pending_recovery_;
    bool read_only_before_recovery_ = false;
    bool recovery_off_told_ = false;

    FindBar* find_bar_ = nullptr;
    QTimer* match_refresh_timer_ = nullptr;
    QList<QPair<int, int>> matches_;
    int current_match_ = -1;
    bool matches_capped_ = false;
    bool refresh_suppressed_ = false;
    bool in_selection_ = false;
    int in_selection_start_ = 0;
    int in_selection_end_ = 0;
    QByteArray base_bytes_;
    std::optional<editor::recovery::Fingerprint> base_fingerprint_;
    bool last_save_cancelled_ = false;
    std::filesystem::path foreign_save_agreed_;  // the file the user chose to save over

    QTimer* word_count_timer_ = nullptr;

    // Created on first use, kept for the tab's lifetime; the timer runs from
    // its last dismissal.
    LinkPopover* link_popover_ = nullptr;
    QElapsedTimer popover_closed_;
    // Ctrl+K and Ctrl+Shift+K, also added to the popover.
    QList<QAction*> link_keys_;
};

}  // namespace zun_app
