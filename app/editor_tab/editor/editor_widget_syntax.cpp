// The editor tab's syntax spans and selection chains: a highlighter bound for
// the document's language, requests of the whole document when it fits the
// mode's highlight window (else of a line window around the view, reused
// while the view stays inside its margins), results installed only when no
// newer request overtook them, and one forced retry when the tokenizer ran
// out of time. Also the finished line index of a clean mapped file, kept in
// the line-index cache.
#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

void EditorWidget::rebind_syntax_highlighter(editor::Document* document) {
    if (!view_) return;
    syntax_subscription_.reset();
    syntax_worker_.cancel_and_drain();
    ++syntax_generation_;
    highlighter_.reset();
    syntax_window_.reset();
    syntax_key_.reset();
    syntax_retry_done_ = false;
    view_->set_syntax_spans({});
    if (!document || document->language.empty()) return;
    const editor::LoadedPlugin* plugin = plugins_.find_syntax_highlighter(document->language);
    if (!plugin) return;
    highlighter_ = SyntaxHighlighter::create(*plugin, document->language);
    if (!highlighter_) return;
    syntax_subscription_ = document->add_listener([this](const editor::Document::Change& change) {
        using Change = editor::Document::Change;
        if (change.kind == Change::kLineIndex || change.kind == Change::kEncoding) return;
        scheduler_.request_tick();
    });
}

void EditorWidget::clear_syntax_request() {
    ++syntax_generation_;
    syntax_key_.reset();
    syntax_window_.reset();
    if (!view_) return;
    view_->set_syntax_spans({});
    view_->clear_structural_folds();
}

// The bytes of the line window around the view's anchor, at most `budget`.
std::pair<uint64_t, uint64_t> EditorWidget::syntax_line_window(uint64_t budget) {
    const editor::PieceTable& table = document_->table;
    const uint64_t size = table.size();
    const VisibleRun anchor = view_->visible_anchor();
    const uint32_t lines = table.line_count();
    const uint32_t last = lines == 0 ? 0 : lines - 1;
    const auto centred = [&] {
        const uint32_t first = anchor.first_line > kSyntaxWindowLines ? anchor.first_line - kSyntaxWindowLines : 0;
        const uint64_t end_line = uint64_t{anchor.first_line} + anchor.rows + kSyntaxWindowLines;
        return std::pair<uint32_t, uint32_t>(std::min(first, last),
                                             static_cast<uint32_t>(std::min<uint64_t>(end_line, last)));
    };
    const auto in_bytes = [&](std::pair<uint32_t, uint32_t> window) {
        const uint64_t begin = table.offset_of_line(window.first);
        const uint64_t line_end = table.next_line_start(window.second);
        return std::pair<uint64_t, uint64_t>(begin, std::min({line_end, begin + budget, size}));
    };
    bool keep = false;
    if (syntax_window_ && syntax_window_->second <= last) {
        const auto [first, end] = *syntax_window_;
        const bool top = first == 0 || anchor.first_line >= uint64_t{first} + kSyntaxMarginLines;
        const uint64_t anchor_end = uint64_t{anchor.first_line} + anchor.rows;
        const bool bottom = end == last || (end >= kSyntaxMarginLines && anchor_end + kSyntaxMarginLines <= end);
        keep = top && bottom;
    }
    if (!keep) syntax_window_ = centred();
    std::pair<uint64_t, uint64_t> bytes = in_bytes(*syntax_window_);
    const uint64_t anchor_start = table.offset_of_line(anchor.first_line);
    if (anchor_start < bytes.first || anchor_start >= bytes.second) {
        syntax_window_ = centred();
        bytes = in_bytes(*syntax_window_);
    }
    return bytes;
}

void EditorWidget::recompute_syntax_spans(int refresh_kind) {
    if (!view_ || !document_ || !highlighter_) {
        clear_syntax_request();
        return;
    }
    const editor::PieceTable& table = document_->table;
    const uint64_t size = table.size();
    const uint64_t budget = editor::limits_for_mode(document_->mode).highlight_window;
    uint64_t begin = 0;
    uint64_t end = size;
    if (size <= budget) {
        syntax_window_.reset();
    } else {
        std::tie(begin, end) = syntax_line_window(budget);
    }
    if (end <= begin) {
        clear_syntax_request();
        return;
    }
    const bool want_folds = begin == 0 && end == size && view_->folding_active();
    const SyntaxKey key{document_.get(), highlighter_.get(), view_->edit_version, begin, end, want_folds};
    if (refresh_kind == 0 && syntax_key_ && *syntax_key_ == key) return;
    if (!syntax_key_ || !(*syntax_key_ == key)) syntax_retry_done_ = false;
    syntax_key_ = key;

    SyntaxWorker::Request request;
    request.generation = ++syntax_generation_;
    request.highlighter = highlighter_;
    request.text.reserve(end - begin);
    table.for_each_chunk(begin, end - begin, [&](std::string_view chunk) {
        request.text.append(chunk);
        return true;
    });
    request.base = begin;
    request.line = view_->first_visible_line();
    request.want_folds = want_folds;
    request.view_serial = view_->edit_version;
    syntax_worker_.enqueue(std::move(request));
}

void EditorWidget::on_syntax_ready(const SyntaxWorker::Result& result) {
    if (!view_ || result.generation != syntax_generation_) return;
    std::vector<EditorTokenSpan> spans = result.spans;
    for (EditorTokenSpan& span : spans) span.start += result.base;
    view_->set_syntax_spans(std::move(spans));
    if (result.has_folds) {
        view_->set_structural_folds(result.folds, result.view_serial);
    } else if (!result.want_folds) {
        view_->clear_structural_folds();
    }
    if (result.timed_out && !syntax_retry_done_) {
        syntax_retry_done_ = true;
        recompute_syntax_spans(1);
    }
}

void EditorWidget::on_selection_chains_requested(quint64 serial, const std::vector<size_t>& points,
                                                 size_t max_depth) {
    if (!view_) return;
    if (document_ && highlighter_ && highlighter_->has_structure_chains() && max_depth != 0 && !points.empty()) {
        SyntaxWorker::ChainRequest request;
        request.serial = serial;
        request.document_version = document_->table.version();
        request.highlighter = highlighter_;
        request.points.assign(points.begin(), points.end());
        request.max_depth = max_depth;
        request.line = view_->first_visible_line();
        syntax_worker_.request_chains(std::move(request));
        return;
    }
    view_->apply_selection_chains(serial, {}, {});
}

void EditorWidget::on_chains_ready(const SyntaxWorker::ChainResult& result) {
    if (!view_) return;
    if (!document_ || result.document_version != document_->table.version()) {
        view_->apply_selection_chains(result.serial, {}, {});
        return;
    }
    const uint64_t size = document_->table.size();
    TextView::SelectionChains chains;
    chains.reserve(result.chains.size());
    for (const auto& chain : result.chains) {
        auto& out = chains.emplace_back();
        out.reserve(chain.size());
        for (const EditorByteRange& range : chain)
            out.emplace_back(std::min<uint64_t>(range.start, size), std::min<uint64_t>(range.end, size));
    }
    view_->apply_selection_chains(result.serial, chains,
                                  std::vector<size_t>(result.points.begin(), result.points.end()));
}

// Line numbers are exact once the index is complete: the spans are asked
// again, and the index of a clean mapped file is kept so that its next load
// skips indexing.
void EditorWidget::on_index_finalized() {
    if (!document_) return;
    if (highlighter_) recompute_syntax_spans(1);
    if (!EditorSettings::instance().indexCacheEnabled()) return;
    if (!document_->clean_state() || document_->dirty()) return;
    if (document_->path.empty() || document_->mode == editor::DocumentMode::Normal) return;
    if (sidecar_key_ == editor::SidecarKey{}) return;
    SidecarStore::store_async(QString::fromStdString(editor::path_to_utf8(document_->path)), sidecar_key_,
                              document_->table.line_index());
}

}  // namespace zun_app
