#include "app/search_panel/preview/search_fragment.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/search_panel/extract/rich_text_extractor.h"
#include "app/search_panel/results/line_window.h"
#include "app/search_panel/results/search_line_loader.h"
#include "app/search_panel/results/search_result_delegate.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/file_type_marks.h"
#include "app/settings_themes/widgets/find_glyphs.h"
#include "editor/document/document.h"
#include "editor/encoding/binary_gate.h"
#include "editor/io/regular_file.h"
#include "editor/workspace/search/search_one_file.h"
#include "editor/workspace/search/text_parts.h"

namespace zun_app {

namespace {

std::filesystem::path to_path(const QString& path) { return std::filesystem::path(path.toStdString()); }

QString file_name_of(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString suffix_of(const QString& path) {
    const QString name = file_name_of(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

// The file's size and time (ms) through an open that cannot block; nothing
// for a path that is not a regular file. `binary` tells whether its first
// bytes look like a binary file.
struct Opened {
    int64_t size = 0;
    int64_t mtime_ms = 0;
    bool binary = false;
};
std::optional<Opened> open_regular(const QString& path) {
    editor::RegularFile file;
    std::string error;
    if (!file.open(to_path(path), &error)) return std::nullopt;
    Opened out{int64_t(file.size()), file.mtime_ns() / 1'000'000, false};
    char head[editor::kBinarySniffBytes];
    const ssize_t n = ::pread(file.fd(), head, sizeof head, 0);
    if (n < 0) return std::nullopt;
    const std::string_view bytes(head, size_t(n));
    // Binary, or text whose UTF-16 mark the rest cannot honour (an odd size).
    out.binary = (!editor::has_text_bom(bytes) && editor::looks_binary(bytes)) ||
                 (editor::starts_with_wide_bom(bytes) && out.size % 2 != 0);
    return out;
}

bool is_edit_key(QKeyEvent* event) {
    for (const auto key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                           QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete}) {
        if (event->matches(key)) return true;
    }
    return false;
}

}  // namespace

SearchFragment::SearchFragment(editor::PluginManager& plugins, QWidget* parent)
    : QWidget(parent), plugins_(plugins), extractor_(make_rich_text_extractor(plugins)) {
    pool_.setMaxThreadCount(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->setAttribute(Qt::WA_StyledBackground, true);
    header_->setFixedHeight(30);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(6);
    dot_ = new QLabel(header_);
    dot_->setFixedSize(8, 8);
    name_ = new QLabel(header_);
    name_->setObjectName(QStringLiteral("name"));
    name_->setTextFormat(Qt::PlainText);
    QFont bold = name_->font();
    bold.setWeight(QFont::Bold);
    name_->setFont(bold);
    position_ = new QLabel(header_);
    position_->setObjectName(QStringLiteral("position"));
    position_->setTextFormat(Qt::PlainText);
    count_ = new QLabel(header_);
    count_->setObjectName(QStringLiteral("count"));
    count_->setTextFormat(Qt::PlainText);
    const auto make_button = [&](const char* name, const QString& tip) {
        auto* button = new QToolButton(header_);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(14, 14));
        return button;
    };
    prev_ = make_button("prev", tr("Previous match"));
    next_ = make_button("next", tr("Next match"));
    open_ = make_button("open", tr("Open"));
    row->addWidget(dot_);
    row->addWidget(name_);
    row->addWidget(position_);
    row->addStretch(1);
    row->addWidget(count_);
    row->addWidget(prev_);
    row->addWidget(next_);
    row->addWidget(open_);

    pages_ = new QStackedWidget(this);
    editor_ = new EditorWidget(plugins_, nullptr, pages_);
    editor_->set_read_only(true);
    extracted_ = new QPlainTextEdit(pages_);
    extracted_->setObjectName(QStringLiteral("extracted"));
    extracted_->setReadOnly(true);
    extracted_->setLineWrapMode(QPlainTextEdit::NoWrap);
    unavailable_ = new QLabel(pages_);
    unavailable_->setObjectName(QStringLiteral("unavailable"));
    unavailable_->setAlignment(Qt::AlignCenter);
    unavailable_->setTextFormat(Qt::PlainText);
    pages_->addWidget(editor_);
    pages_->addWidget(extracted_);
    pages_->addWidget(unavailable_);

    column->addWidget(header_);
    column->addWidget(pages_, 1);

    connect(prev_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(open_, &QToolButton::clicked, this, &SearchFragment::request_open);
    connect(editor_, &EditorWidget::indexFinalized, this, &SearchFragment::on_index_finalized);
    connect(editor_, &EditorWidget::scrolledByUser, this, [this] { follow_index_ = false; });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SearchFragment::apply_theme);

    // Edit keys reach the page that has focus first; they are taken there.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    apply_theme();
    clear();
}

SearchFragment::~SearchFragment() {
    ++ticket_;
    pool_.waitForDone();
}

void SearchFragment::clear() {
    ++ticket_;
    follow_index_ = false;
    target_ = FragmentTarget{};
    name_->clear();
    dot_->setStyleSheet(QString());
    show_unavailable();
    unavailable_->clear();
}

void SearchFragment::forget_shown(int page) {
    loaded_path_.clear();
    loaded_size_ = loaded_mtime_ = -1;
    hits_.clear();
    current_ = -1;
    position_->clear();
    count_->clear();
    prev_->setEnabled(false);
    next_->setEnabled(false);
    pages_->setCurrentIndex(page);
}

void SearchFragment::show_unavailable() { forget_shown(2); }

void SearchFragment::show_target(const FragmentTarget& target) {
    const quint64 ticket = ++ticket_;
    target_ = target;
    unavailable_->setText(tr("File unavailable"));
    name_->setText(file_name_of(target.file.path));
    apply_theme();

    const std::optional<Opened> now = open_regular(target.file.path);
    if (!now || now->binary) {
        show_unavailable();
        return;
    }
    const bool same = loaded_path_ == target.file.path && loaded_size_ == now->size && loaded_mtime_ == now->mtime_ms;
    changed_ = now->mtime_ms != target.file.modified_ms || now->size != target.file.size;
    int page = 0;
    if (!target.file.has_texts) {
        if (!same) {
            ++loads_;
            if (!editor_->load_file(to_path(target.file.path))) {
                show_unavailable();
                return;
            }
            loaded_path_ = target.file.path;
            loaded_size_ = now->size;
            loaded_mtime_ = now->mtime_ms;
        }
    } else {
        if (now->size > kMaxRichBytes) {
            show_unavailable();
            return;
        }
        if (!same) {
            extract(ticket, target, now->size, now->mtime_ms);
            return;
        }
        page = 1;
    }
    pages_->setCurrentIndex(page);
    const editor::Document* document = editor_->document();
    follow_index_ = page == 0 && document != nullptr && document->table.is_progressive();
    place_target();
    apply_current(true);
}

void SearchFragment::extract(quint64 ticket, const FragmentTarget& target, int64_t size, int64_t mtime) {
    extracted_->setExtraSelections({});
    extracted_->clear();
    forget_shown(1);
    const QString path = target.file.path;
    pool_.start([this, ticket, path, size, mtime, extractor = extractor_] {
        if (ticket_.load() != ticket) return;
        std::optional<QString> text;
        editor::RegularFile file;
        std::string bytes;
        std::string error;
        if (file.open(to_path(path), &error) && file.size() <= uint64_t(kMaxRichBytes) && file.read_all(bytes, &error) &&
            extractor.usable()) {
            const auto cancelled = [this, ticket] { return ticket_.load() != ticket; };
            if (auto utf8 = extractor.extract(to_path(path), bytes, cancelled)) {
                text = QString::fromUtf8(utf8->data(), qsizetype(utf8->size()));
            }
        }
        QMetaObject::invokeMethod(
            this, [this, ticket, path, size, mtime, text] { on_extracted(ticket, path, size, mtime, text); },
            Qt::QueuedConnection);
    });
}

void SearchFragment::on_extracted(quint64 ticket, const QString& path, qint64 size, qint64 mtime,
                                  const std::optional<QString>& text) {
    if (ticket != ticket_.load()) return;
    if (!text) {
        show_unavailable();
        return;
    }
    extracted_->setPlainText(*text);
    loaded_path_ = path;
    loaded_size_ = size;
    loaded_mtime_ = mtime;
    show_target(target_);
}

QString SearchFragment::editor_line(int line) {
    shown_bytes_.clear();
    shown_offset_ = 0;
    shown_units_before_ = 0;
    shown_windowed_ = false;
    const editor::Document* document = editor_->document();
    if (line < 0 || document == nullptr) return {};
    const editor::PieceTable& table = document->table;
    const uint64_t start = table.offset_of_line(uint32_t(line));
    const uint64_t next = table.next_line_start(uint32_t(line));
    uint64_t full = next > start ? next - start : 0;
    // The line without its break.
    const std::optional<std::string> tail = table.try_substr(start + full - std::min<uint64_t>(full, 2), std::min<uint64_t>(full, 2));
    if (!tail) return {};
    for (auto it = tail->rbegin(); it != tail->rend() && (*it == '\n' || *it == '\r'); ++it) --full;
    shown_offset_ = start;
    shown_line_start_ = start;
    if (full <= kMaxLineBytes) {
        shown_bytes_ = table.try_substr(start, full).value_or(std::string());
    } else {
        // A long line: only a window around the match is read.
        const MatchSpan* first = nullptr;
        if (!changed_ && target_.line == line) {
            for (const MatchSpan& span : target_.spans) {
                if (first == nullptr || span.start < first->start) first = &span;
            }
        }
        const uint64_t reach = editor::kPreviewContext + 8;
        if (first != nullptr && first->start < full) {
            const uint64_t column = first->start;
            const uint64_t from = column > reach ? column - reach : 0;
            const uint64_t to = std::min<uint64_t>(full, column + first->length + reach);
            const std::string around = table.try_substr(start + from, to - from).value_or(std::string());
            const LineWindow w = line_window(around, from, full, &column, first->length);
            const uint64_t s = std::clamp<uint64_t>(w.start, from, from + around.size());
            const uint64_t e = std::clamp<uint64_t>(w.end, s, from + around.size());
            shown_bytes_ = around.substr(s - from, e - s);
            shown_offset_ = start + s;
            shown_windowed_ = true;
            // The UTF-16 units before the window: counted here in bounded
            // pieces for a near match, else on the pool from the mapped file.
            const int64_t near = utf16_units_of(std::string_view(around).substr(0, s - from));
            if (from <= kCountHereBytes || !table.is_mapped()) {
                int64_t units = near;
                for (uint64_t at = 0; at < from; at += kCountPiece) {
                    const std::optional<std::string> piece =
                        table.try_substr(start + at, std::min(kCountPiece, from - at));
                    if (!piece) break;  // the mapped file was cut: the editor freezes it
                    units += utf16_units_of(*piece);
                }
                shown_units_before_ = units;
            } else {
                shown_units_before_ = -1;
                count_units(loaded_path_, start, from, near);
            }
        } else {
            const std::string head =
                table.try_substr(start, std::min<uint64_t>(full, kChangedLineSearchBytes)).value_or(std::string());
            std::vector<SearchLineLoader::ByteSpan> spans;
            const QString text = QString::fromUtf8(head.data(), qsizetype(head.size()));
            const auto found = SearchLineLoader::match_line(text, target_.query, target_.match_case,
                                                            target_.whole_word, target_.regex);
            uint64_t column = 0;
            uint64_t length = 0;
            if (!found.isEmpty()) {
                column = uint64_t(text.left(found[0].first).toUtf8().size());
                length = uint64_t(text.mid(found[0].first, found[0].second).toUtf8().size());
            }
            const WindowedText w = window_of_line(head, found.isEmpty() ? nullptr : &column, length);
            shown_windowed_ = true;
            shown_bytes_ = w.text;
            shown_offset_ = start + w.start;
            shown_units_before_ = w.units_before;
        }
    }
    return QString::fromUtf8(shown_bytes_.data(), qsizetype(shown_bytes_.size()));
}

void SearchFragment::place_target() {
    hits_.clear();
    const bool editor_page = pages_->currentIndex() == 0;
    const int lines = editor_page ? int(std::min<uint32_t>(editor_->line_count(), INT_MAX)) : extracted_->blockCount();
    out_of_range_ = target_.line >= lines;
    shown_line_ = lines == 0 ? 0 : std::clamp(target_.line, 0, lines - 1);
    QString text;
    shown_bytes_.clear();
    shown_offset_ = 0;
    shown_units_before_ = 0;
    shown_windowed_ = false;
    if (!out_of_range_) {
        text = editor_page ? editor_line(shown_line_) : extracted_->document()->findBlockByNumber(shown_line_).text();
    }
    if (target_.line < 0 || out_of_range_) {
        current_ = -1;
        return;
    }
    if (changed_) {
        hits_ = SearchLineLoader::match_line(text, target_.query, target_.match_case, target_.whole_word, target_.regex);
    } else {
        // The stored spans count bytes of the whole line; the shown text may
        // be a window of it.
        const QByteArray bytes = text.toUtf8();
        const uint64_t window_start = editor_page ? shown_offset_ - editor_->document()->table.offset_of_line(uint32_t(shown_line_)) : 0;
        const auto size = uint64_t(bytes.size());
        for (const MatchSpan& span : target_.spans) {
            if (span.start < window_start) continue;
            const uint64_t s = std::min<uint64_t>(span.start - window_start, size);
            const uint64_t e = std::min<uint64_t>(s + span.length, size);
            if (e == s) continue;
            const std::string_view view(bytes.constData(), size_t(size));
            hits_.append({int(utf16_units_of(view.substr(0, s))), int(utf16_units_of(view.substr(s, e - s)))});
        }
    }
    current_ = hits_.isEmpty() ? -1 : 0;
}

int SearchFragment::current_column() const {
    if (current_ < 0 || current_ >= hits_.size()) return 0;
    return int(std::min<int64_t>(INT_MAX, std::max<int64_t>(0, shown_units_before_) + hits_[current_].first));
}

void SearchFragment::count_units(const QString& path, uint64_t line_start, uint64_t length, int64_t near) {
    const quint64 ticket = ticket_.load();
    pool_.start([this, ticket, path, line_start, length, near] {
        editor::RegularFile file;
        std::string error;
        if (!file.open(to_path(path), &error)) return;
        std::string piece(size_t(std::min(kCountPiece, std::max<uint64_t>(length, 1))), '\0');
        int64_t units = near;
        for (uint64_t at = 0; at < length;) {
            if (ticket_.load() != ticket) return;
            const ssize_t n = ::pread(file.fd(), piece.data(), size_t(std::min<uint64_t>(piece.size(), length - at)),
                                      off_t(line_start + at));
            if (n <= 0) return;
            units += utf16_units_of(std::string_view(piece.data(), size_t(n)));
            at += uint64_t(n);
        }
        QMetaObject::invokeMethod(
            this,
            [this, ticket, units] {
                if (ticket != ticket_.load() || shown_units_before_ >= 0) return;
                shown_units_before_ = units;
                apply_current(false);
            },
            Qt::QueuedConnection);
    });
}

void SearchFragment::apply_current(bool reveal) {
    const int column = current_column();
    // Until the column of a far match is counted only the line is shown.
    position_->setText(shown_units_before_ < 0 ? QString::number(shown_line_ + 1)
                                               : QStringLiteral("%1:%2").arg(shown_line_ + 1).arg(column + 1));
    count_->setText(current_ >= 0 ? tr("%1 of %2").arg(current_ + 1).arg(hits_.size()) : QString());
    prev_->setEnabled(hits_.size() >= 2);
    next_->setEnabled(hits_.size() >= 2);
    const QString text = QString::fromUtf8(shown_bytes_.data(), qsizetype(shown_bytes_.size()));
    if (pages_->currentIndex() == 0) {
        if (reveal && editor_->document() != nullptr) {
            const int above = out_of_range_ ? 0 : 3;
            if (!shown_windowed_) {
                editor_->reveal_position(uint32_t(shown_line_), column, above);
            } else {
                // A long line: the caret goes to the match by its byte offset,
                // so that the line is never measured from its start here.
                editor_->reveal_position(uint32_t(shown_line_), 0, above);
                const int hit = current_ >= 0 ? hits_[current_].first : 0;
                const uint64_t at = shown_offset_ + uint64_t(text.left(hit).toUtf8().size());
                // The caret's column is counted from the line's start by the
                // editor: it goes to a match only within the first MiB.
                if (at - shown_line_start_ <= kCountHereBytes) editor_->reveal_offset(at);
            }
        }
        editor_->set_marked_line(out_of_range_ || target_.line < 0 ? -1 : shown_line_);
        highlight_editor(shown_line_, text);
    } else if (pages_->currentIndex() == 1) {
        highlight_plain(shown_line_);
    }
}

void SearchFragment::highlight_editor(int line, const QString& text) {
    (void)line;
    std::vector<editor::Range> ranges;
    for (const auto& hit : hits_) {
        const uint64_t from = shown_offset_ + uint64_t(text.left(hit.first).toUtf8().size());
        ranges.push_back({from, from + uint64_t(text.mid(hit.first, hit.second).toUtf8().size())});
    }
    editor_->set_highlighted_matches(std::move(ranges),
                                     current_ >= 0 ? std::optional<size_t>(size_t(current_)) : std::nullopt);
}

void SearchFragment::highlight_plain(int line) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QTextBlock block = extracted_->document()->findBlockByNumber(line);
    QList<QTextEdit::ExtraSelection> selections;
    for (qsizetype i = 0; i < hits_.size() && block.isValid(); ++i) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(extracted_->document());
        selection.cursor.setPosition(block.position() + hits_[i].first);
        selection.cursor.setPosition(block.position() + hits_[i].first + hits_[i].second, QTextCursor::KeepAnchor);
        selection.format.setBackground(i == current_ ? tokens.matchActive : tokens.match);
        selections.append(selection);
    }
    extracted_->setExtraSelections(selections);
    extracted_->verticalScrollBar()->setValue(std::max(line, 3) - 3);
}

void SearchFragment::step(int delta) {
    if (hits_.size() < 2) return;
    const int n = int(hits_.size());
    current_ = ((current_ + delta) % n + n) % n;
    apply_current(true);
}

void SearchFragment::on_index_finalized() {
    if (target_.file.has_texts || pages_->currentIndex() != 0 || loaded_path_ != target_.file.path) return;
    const int kept = current_;
    place_target();
    if (kept >= 0 && kept < hits_.size()) current_ = kept;
    apply_current(follow_index_);
    follow_index_ = false;
}

void SearchFragment::request_open() {
    if (target_.file.path.isEmpty()) return;
    if (target_.file.has_texts) {
        emit openRequested(target_.file.path, -1, 0);
    } else {
        emit openRequested(target_.file.path, shown_line_, current_column());
    }
}

void SearchFragment::apply_theme() {
    const ThemeManager& themes = ThemeManager::instance();
    const ThemeTokens& tokens = themes.tokens();
    header_->setStyleSheet(QStringLiteral("#header { background: %1; border-bottom: 1px solid %2; }")
                               .arg(tokens.panel.name(), tokens.border.name()));
    position_->setStyleSheet(QStringLiteral("color: %1;").arg(tokens.textFaint.name()));
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(tokens.textDim.name()));
    unavailable_->setStyleSheet(QStringLiteral("color: %1;").arg(tokens.textFaint.name()));
    prev_->setIcon(find_icon(FindGlyph::ArrowUp, tokens.textDim, 14));
    next_->setIcon(find_icon(FindGlyph::ArrowDown, tokens.textDim, 14));
    open_->setIcon(find_icon(FindGlyph::Folder, tokens.textDim, 14));
    editor_->set_fragment_look(SearchResultDelegate::line_font());
    if (!target_.file.path.isEmpty()) {
        dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                .arg(file_dot_color(suffix_of(target_.file.path), themes.mode(), tokens).name())
                                .arg(4));
        if (target_.file.has_texts) highlight_plain(shown_line_);
    }
}

void SearchFragment::copy() {
    if (pages_->currentIndex() == 0) editor_->copy();
    if (pages_->currentIndex() == 1) extracted_->copy();
}

void SearchFragment::select_all() {
    if (pages_->currentIndex() == 0) editor_->select_all();
    if (pages_->currentIndex() == 1) extracted_->selectAll();
}

bool SearchFragment::has_selection() const {
    if (pages_->currentIndex() == 0) return editor_->has_selection();
    if (pages_->currentIndex() == 1) return extracted_->textCursor().hasSelection();
    return false;
}

bool SearchFragment::take_edit_key(QKeyEvent* event) {
    if (!is_edit_key(event)) return false;
    if (event->matches(QKeySequence::Copy)) copy();
    if (event->matches(QKeySequence::SelectAll)) select_all();
    event->accept();
    return true;
}

bool SearchFragment::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && is_edit_key(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SearchFragment::keyPressEvent(QKeyEvent* event) {
    if (!take_edit_key(event)) QWidget::keyPressEvent(event);
}

bool SearchFragment::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && is_edit_key(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && take_edit_key(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace zun_app
