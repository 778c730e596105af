#include "app/editor_tab/editor/tab_vcs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/peek/diff_peek_popover.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/encoding/encoder.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/io/path_to_utf8.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

bool is_utf16(editor::encoding::TextEncoding encoding) {
    return encoding == editor::encoding::TextEncoding::Utf16Le || encoding == editor::encoding::TextEncoding::Utf16Be;
}

bool is_utf8(editor::encoding::TextEncoding encoding) {
    return encoding == editor::encoding::TextEncoding::Utf8 || encoding == editor::encoding::TextEncoding::Utf8Bom;
}

}  // namespace

int find_hunk_index_covering_line(const std::vector<HunkLineRange>& ranges, int line) {
    for (size_t i = 0; i < ranges.size(); ++i) {
        const HunkLineRange& r = ranges[i];
        bool covers = false;
        if (r.new_count == 0 && r.old_count != 0) {
            covers = line == std::max(r.new_start, 0);
        } else if (r.new_count > 0) {
            const int64_t first = int64_t{std::max(r.new_start, 1)} - 1;
            covers = line >= first && line < first + r.new_count;
        }
        if (covers) return static_cast<int>(std::min<size_t>(i, INT32_MAX));
    }
    return -1;
}

TabVcs::TabVcs(EditorWidget& tab, editor::PluginManager& plugins) : tab_(tab), plugins_(plugins) {}

TabVcs::~TabVcs() {
    if (watcher_ != nullptr) {
        watcher_->disconnect();
        watcher_->waitForFinished();
    }
}

const EditorPluginInfo* TabVcs::provider() const {
    const editor::LoadedPlugin* loaded = plugins_.find_vcs_provider();
    return loaded != nullptr ? loaded->info : nullptr;
}

bool TabVcs::diffable() const {
    const editor::Document* document = tab_.document_.get();
    return document != nullptr && !document->path.empty() && document->mode == editor::DocumentMode::Normal &&
           !(is_utf16(document->encoding) && !document->keep_bytes);
}

// Binding --------------------------------------------------------------------------------

void TabVcs::rebind(editor::Document* document) {
    subscription_.reset();
    branch_.clear();
    set_markers({});
    close_peek();
    if (document == nullptr) {
        emit tab_.branchChanged(QString());
        return;
    }
    subscription_ = document->add_listener([this](const editor::Document::Change& change) {
        if (change.kind == 4) return;  // line-index progress
        close_peek();
        schedule();
        emit tab_.contentChanged();
    });
}

void TabVcs::schedule() {
    if (refresh_timer_ == nullptr) {
        refresh_timer_ = new QTimer(&tab_);
        refresh_timer_->setSingleShot(true);
        refresh_timer_->setInterval(kRefreshDelayMs);
        QObject::connect(refresh_timer_, &QTimer::timeout, &tab_, [this] { recompute(); });
    }
    refresh_timer_->start();
}

void TabVcs::set_markers(std::vector<DiffMarker> markers) {
    markers_ = std::move(markers);
    if (tab_.view_ != nullptr) tab_.view_->set_diff_markers(markers_);
}

void TabVcs::clear_gutter() {
    set_markers({});
    if (!branch_.isEmpty()) {
        branch_.clear();
        emit tab_.branchChanged(branch_);
    }
}

// The refresh ------------------------------------------------------------------------------

void TabVcs::recompute() {
    if (tab_.view_ == nullptr || tab_.document_ == nullptr) return;
    const EditorPluginInfo* info = provider();
    if (!diffable() || info == nullptr || info->vcs_line_hunks == nullptr) {
        clear_gutter();
        return;
    }
    if (watcher_ == nullptr) {
        watcher_ = new QFutureWatcher<Result>(&tab_);
        QObject::connect(watcher_, &QFutureWatcherBase::finished, &tab_, [this] { on_finished(); });
    }
    if (watcher_->isRunning()) {
        rerun_pending_ = true;
        return;
    }
    std::string path = editor::path_to_utf8(tab_.document_->path);
    watcher_->setFuture(QtConcurrent::run(&TabVcs::run_diff, info, std::move(path), text()));
}

editor::encoding::TextEncoding TabVcs::sent_encoding() const {
    const editor::Document* document = tab_.document_.get();
    if (document == nullptr || document->keep_bytes || is_utf8(document->encoding))
        return document != nullptr && !document->keep_bytes ? document->encoding : editor::encoding::TextEncoding::Utf8;
    if (editor::encoding::find_unmappable(document->table.substr(0, document->table.size()), document->encoding))
        return editor::encoding::TextEncoding::Utf8;
    return document->encoding;
}

std::string TabVcs::text() const {
    const editor::Document* document = tab_.document_.get();
    if (document == nullptr) return {};
    const editor::PieceTable& table = document->table;
    std::string utf8 = table.substr(0, table.size());
    if (document->keep_bytes || document->encoding == editor::encoding::TextEncoding::Utf8) return utf8;
    editor::encoding::Encoder encoder{document->encoding};
    std::string encoded;
    encoded.reserve(utf8.size() + 3);
    if (encoder.feed(utf8, encoded) && encoder.finish(encoded)) return encoded;
    return utf8;
}

// The provider's base lines are in the bytes it was given: the document's
// encoding, or UTF-8 when the text was sent as UTF-8.
QString TabVcs::decode_base(const std::string& bytes) const {
    const editor::encoding::TextEncoding encoding = sent_encoding();
    if (is_utf8(encoding)) {
        std::string_view view(bytes);
        if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
        return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
    }
    std::string decoded;
    if (!editor::encoding::decode_into(bytes, encoding, decoded)) return QString::fromUtf8(bytes);
    return QString::fromStdString(decoded);
}

TabVcs::Result TabVcs::run_diff(const EditorPluginInfo* info, std::string path, std::string text) {
    Result result;
    try {
        EditorVcsLineHunk* hunks = nullptr;
        size_t count = 0;
        const int rc = info->vcs_line_hunks(path.c_str(), text.data(), text.size(), &hunks, &count);
        if (rc == EDITOR_OK && hunks != nullptr) {
            result.markers.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                result.markers.push_back({hunks[i].kind, static_cast<uint32_t>(hunks[i].first_line),
                                          static_cast<uint32_t>(hunks[i].line_count)});
            }
        }
        if (hunks != nullptr && info->vcs_free_line_hunks != nullptr) info->vcs_free_line_hunks(hunks);
        if (info->vcs_branch != nullptr) {
            EditorBuffer buffer{};
            if (info->vcs_branch(path.c_str(), &buffer) == EDITOR_OK && buffer.data != nullptr && buffer.size != 0) {
                const auto size = static_cast<int32_t>(buffer.size);
                const char* data = reinterpret_cast<const char*>(buffer.data);
                const size_t length = size < 0 ? std::strlen(data) : ::strnlen(data, static_cast<size_t>(size));
                result.branch = QString::fromUtf8(data, static_cast<qsizetype>(length));
            }
            if (buffer.free != nullptr) buffer.free(&buffer);
        }
    } catch (...) {
        return {};
    }
    return result;
}

void TabVcs::on_finished() {
    Result result = watcher_->result();
    set_markers(std::move(result.markers));
    if (result.branch != branch_) {
        branch_ = result.branch;
        emit tab_.branchChanged(branch_);
    }
    if (rerun_pending_) {
        rerun_pending_ = false;
        recompute();
    }
}

// Hover, click and the peek -------------------------------------------------------------------

void TabVcs::on_hovered(int line, const QRect& rect) {
    if (popover_ != nullptr && popover_->isVisible() && popover_->model().pinned) return;
    hovered_line_ = line;
    hovered_rect_ = rect;
    if (hover_timer_ == nullptr) {
        hover_timer_ = new QTimer(&tab_);
        hover_timer_->setSingleShot(true);
        hover_timer_->setInterval(kHoverDelayMs);
        QObject::connect(hover_timer_, &QTimer::timeout, &tab_, [this] {
            if (hovered_line_ >= 0) show_peek(hovered_line_, hovered_rect_, false);
        });
    }
    hover_timer_->start();
}

void TabVcs::on_hover_left() {
    if (hover_timer_ != nullptr) hover_timer_->stop();
    hovered_line_ = -1;
    if (popover_ != nullptr && popover_->isVisible() && !popover_->model().pinned) {
        open_.reset();
        popover_->hide();
    }
}

void TabVcs::on_clicked(int line, const QRect& rect) {
    if (hover_timer_ != nullptr) hover_timer_->stop();
    show_peek(line, rect, true);
}

void TabVcs::close_peek() {
    if (hover_timer_ != nullptr) hover_timer_->stop();
    hovered_line_ = -1;
    open_.reset();
    if (popover_ != nullptr) popover_->hide();
}

void TabVcs::show_peek(int line, const QRect& rect, bool pinned) {
    const EditorPluginInfo* info = provider();
    if (!diffable() || info == nullptr || info->vcs_peek == nullptr || line < 0) return;
    const editor::Document& document = *tab_.document_;

    EditorVcsPeek peek{};
    const std::string path = editor::path_to_utf8(document.path);
    const std::string bytes = text();
    const int rc = info->vcs_peek(path.c_str(), bytes.data(), bytes.size(), line, &peek);
    if (rc != EDITOR_OK || peek.base_text == nullptr) {
        if (info->vcs_free_peek != nullptr) info->vcs_free_peek(&peek);
        return;
    }
    OpenHunk hunk{peek.first_line, peek.line_count, std::string(peek.base_text), peek.kind};
    // The label may fill all of its bytes, with no NUL after them.
    const QString label = QString::fromUtf8(peek.revision, static_cast<qsizetype>(::strnlen(peek.revision, sizeof peek.revision)));
    if (info->vcs_free_peek != nullptr) info->vcs_free_peek(&peek);

    const QString base = decode_base(hunk.base);
    hunk.base = base.toStdString();
    open_ = hunk;

    PeekModel model;
    model.title = label;
    model.kind = static_cast<int32_t>(hunk.kind);
    model.pinned = pinned;
    model.can_revert = !tab_.is_read_only();
    model.can_stage = !tab_.is_dirty();
    QStringList removed = base.split(QLatin1Char('\n'));
    if (!removed.isEmpty() && removed.back().isEmpty()) removed.removeLast();
    for (QString& part : removed) {
        if (part.endsWith(QLatin1Char('\r'))) part.chop(1);
    }
    model.removed = removed;
    const editor::PieceTable& table = document.table;
    for (uint64_t l = hunk.first; l < uint64_t{hunk.first} + hunk.count && l < table.line_count(); ++l) {
        const auto at = static_cast<uint32_t>(l);
        const uint64_t start = table.offset_of_line(at);
        std::string text_line = table.substr(start, table.next_line_start(at) - start);
        while (!text_line.empty() && (text_line.back() == '\n' || text_line.back() == '\r')) text_line.pop_back();
        model.added.append(QString::fromStdString(text_line));
    }

    if (popover_ == nullptr) {
        popover_ = new DiffPeekPopover(&tab_);
        QObject::connect(popover_, &DiffPeekPopover::revertRequested, &tab_, [this] { revert_open_hunk(); });
        QObject::connect(popover_, &DiffPeekPopover::stageRequested, &tab_, [this] { stage_open_hunk(); });
        QObject::connect(popover_, &FloatingCard::dismissed, &tab_, [this] { close_peek(); });
    }
    popover_->set_model(model);
    popover_->resize(popover_->sizeHint());

    const int w = popover_->width();
    const int h = popover_->height();
    QWidget* viewport = tab_.view_->viewport();
    QPoint top_left = viewport->mapToGlobal(QPoint(rect.left() + 60, rect.bottom() + 4));
    QScreen* screen = QGuiApplication::screenAt(top_left);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect avail = screen->availableGeometry();
        if (top_left.y() + h - 1 > avail.bottom())
            top_left = viewport->mapToGlobal(QPoint(rect.left() + 60, rect.top() - h - 4));
        if (top_left.x() + w - 1 > avail.right()) top_left.setX(avail.right() - 4 - w + 1);
        if (top_left.x() < avail.left()) top_left.setX(avail.left() + 4);
    }
    popover_->setGeometry(QRect(top_left, QSize(w, h)));  // the card is a window of its own
    popover_->show();
    popover_->apply_active_mode();
}

// Revert and stage ------------------------------------------------------------------------------

void TabVcs::revert_open_hunk() {
    editor::Document* document = tab_.document_.get();
    if (document != nullptr && open_.has_value() && !tab_.is_read_only()) {
        const OpenHunk hunk = *open_;
        const uint64_t key = kRevertGroup + (++reverts_);
        editor::PieceTable& table = document->table;
        const uint64_t start = table.offset_of_line(hunk.first);
        uint64_t end = start;
        if (hunk.count > 0) {
            const uint64_t last = uint64_t{hunk.first} + hunk.count - 1;
            end = table.next_line_start(static_cast<uint32_t>(std::min<uint64_t>(last, UINT32_MAX)));
        }
        if (end > start) document->erase(start, end - start, key);
        if (!hunk.base.empty()) document->insert(start, hunk.base, key);
        emit tab_.dirtyChanged(tab_.is_dirty());
    }
    close_peek();
}

void TabVcs::stage_open_hunk() {
    editor::Document* document = tab_.document_.get();
    if (tab_.is_dirty() || !open_.has_value() || document == nullptr) {
        close_peek();
        return;
    }
    const EditorPluginInfo* info = provider();
    if (info == nullptr || info->vcs_diff == nullptr || info->vcs_apply_hunk == nullptr) {
        close_peek();
        return;
    }
    const std::string path = editor::path_to_utf8(document->path);
    EditorSideBySideDiff* diff = nullptr;
    EditorVcsHunkList* hunks = nullptr;
    QString message;
    if (info->vcs_diff(path.c_str(), EDITOR_VCS_DIFF_WORKTREE, &diff, &hunks) != EDITOR_OK) {
        message = EditorWidget::tr("Failed to stage hunk");
    } else {
        std::vector<HunkLineRange> ranges;
        if (hunks != nullptr && hunks->hunks != nullptr && hunks->count <= (uint64_t{1} << 25)) {
            ranges.reserve(static_cast<size_t>(hunks->count));
            for (uint64_t i = 0; i < hunks->count; ++i) {
                const EditorVcsHunk& h = hunks->hunks[i];
                ranges.push_back({h.old_start, h.old_count, h.new_start, h.new_count});
            }
        }
        const int index = find_hunk_index_covering_line(ranges, static_cast<int>(std::min<uint32_t>(open_->first, INT32_MAX)));
        if (index < 0) {
            message = EditorWidget::tr("Changes in this hunk are already staged");
        } else if (info->vcs_apply_hunk(path.c_str(), EDITOR_VCS_HUNK_STAGE, index) == EDITOR_OK) {
            message = EditorWidget::tr("Hunk staged");
            emit tab_.sourceControlChanged(QString::fromStdString(path));
        } else {
            message = EditorWidget::tr("Failed to stage hunk");
        }
    }
    if (diff != nullptr && info->vcs_free_diff != nullptr) info->vcs_free_diff(diff);
    if (hunks != nullptr && info->vcs_free_hunks != nullptr) info->vcs_free_hunks(hunks);
    close_peek();
    emit tab_.statusMessage(message);
}

// Change navigation --------------------------------------------------------------------------------

bool TabVcs::goto_change(bool forward, ChangeNavResult& result) {
    result = ChangeNavResult{};
    if (tab_.view_ == nullptr || tab_.document_ == nullptr) return true;
    std::vector<int32_t> starts;
    for (const DiffMarker& marker : markers_)
        starts.push_back(static_cast<int32_t>(std::min<uint32_t>(marker.first, INT32_MAX)));
    std::sort(starts.begin(), starts.end());
    if (starts.empty()) return true;
    const editor::PieceTable& table = tab_.document_->table;
    const auto caret = static_cast<int64_t>(table.line_at(tab_.view_->carets().primary().head));
    size_t index = 0;
    if (forward) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), caret,
                                            [](int64_t c, int32_t s) { return c < s; });
        index = after == starts.end() ? 0 : static_cast<size_t>(after - starts.begin());
    } else {
        const auto before = std::lower_bound(starts.begin(), starts.end(), caret,
                                             [](int32_t s, int64_t c) { return s < c; });
        index = before == starts.begin() ? starts.size() - 1 : static_cast<size_t>(before - starts.begin()) - 1;
    }
    result.found = true;
    result.target_line = static_cast<uint32_t>(std::max(starts[index], 0));
    result.position = static_cast<int32_t>(std::min<size_t>(index + 1, INT32_MAX));
    result.count = static_cast<int32_t>(std::min<size_t>(starts.size(), INT32_MAX));
    tab_.jump_to_line(result.target_line);
    return true;
}

}  // namespace zun_app
