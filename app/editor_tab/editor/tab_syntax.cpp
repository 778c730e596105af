#include "app/editor_tab/editor/tab_syntax.h"

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/text_view/view/state/state_checks.h"
#include "app/text_view/view/text_view.h"
#include "editor/io/path_to_utf8.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

TabSyntax::TabSyntax(EditorWidget& tab, editor::PluginManager& plugins, BackgroundScheduler& scheduler)
    : tab_(tab), plugins_(plugins) {
    worker_.set_scheduler(&scheduler);
}

void TabSyntax::wire() {
    qRegisterMetaType<SyntaxWorker::Result>();
    qRegisterMetaType<SyntaxWorker::ChainResult>();
    QObject::connect(&worker_, &SyntaxWorker::ready, &tab_, [this](const SyntaxWorker::Result& result) {
        on_ready(result);
    }, Qt::QueuedConnection);
    QObject::connect(tab_.view_, &TextView::selectionChainsRequested, &tab_,
                     [this](quint64 serial, const std::vector<size_t>& points, size_t max_depth) {
                         on_chains_requested(serial, points, max_depth);
                     });
    QObject::connect(&worker_, &SyntaxWorker::chains_ready, &tab_, [this](const SyntaxWorker::ChainResult& result) {
        on_chains_ready(result);
    }, Qt::QueuedConnection);
}

void TabSyntax::drain() { worker_.cancel_and_drain(); }

void TabSyntax::detach() {
    worker_.cancel_and_drain();
    worker_.set_scheduler(nullptr);
}

void TabSyntax::rebind(editor::Document* document) {
    TextView* view = tab_.view_;
    if (!view) return;
    subscription_.reset();
    worker_.cancel_and_drain();
    bump(generation_, "the syntax request generation");
    highlighter_.reset();
    window_.reset();
    key_.reset();
    retry_done_ = false;
    view->set_syntax_spans({});
    if (!document || document->language.empty()) return;
    const editor::LoadedPlugin* plugin = plugins_.find_syntax_highlighter(document->language);
    if (!plugin) return;
    highlighter_ = SyntaxHighlighter::create(*plugin, document->language);
    if (!highlighter_) return;
    subscription_ = document->add_listener([this](const editor::Document::Change& change) {
        using Change = editor::Document::Change;
        if (change.kind == Change::kLineIndex || change.kind == Change::kEncoding) return;
        tab_.scheduler_.request_tick();
    });
}

void TabSyntax::clear_request() {
    bump(generation_, "the syntax request generation");
    key_.reset();
    window_.reset();
    TextView* view = tab_.view_;
    if (!view) return;
    view->set_syntax_spans({});
    view->clear_structural_folds();
}

std::pair<uint64_t, uint64_t> TabSyntax::line_window(uint64_t budget) {
    const editor::PieceTable& table = tab_.document_->table;
    const uint64_t size = table.size();
    const VisibleRun anchor = tab_.view_->visible_anchor();
    const uint32_t lines = table.line_count();
    const uint32_t last = lines == 0 ? 0 : lines - 1;
    constexpr uint32_t kWindowLines = EditorWidget::kSyntaxWindowLines;
    constexpr uint32_t kMarginLines = EditorWidget::kSyntaxMarginLines;
    const auto centred = [&] {
        const uint32_t first = anchor.first_line > kWindowLines ? anchor.first_line - kWindowLines : 0;
        const uint64_t end_line = uint64_t{anchor.first_line} + anchor.rows + kWindowLines;
        return std::pair<uint32_t, uint32_t>(std::min(first, last),
                                             static_cast<uint32_t>(std::min<uint64_t>(end_line, last)));
    };
    const auto in_bytes = [&](std::pair<uint32_t, uint32_t> window) {
        const uint64_t begin = table.offset_of_line(window.first);
        const uint64_t line_end = table.next_line_start(window.second);
        return std::pair<uint64_t, uint64_t>(begin, std::min({line_end, begin + budget, size}));
    };
    bool keep = false;
    if (window_ && window_->second <= last) {
        const auto [first, end] = *window_;
        const bool top = first == 0 || anchor.first_line >= uint64_t{first} + kMarginLines;
        const uint64_t anchor_end = uint64_t{anchor.first_line} + anchor.rows;
        const bool bottom = end == last || (end >= kMarginLines && anchor_end + kMarginLines <= end);
        keep = top && bottom;
    }
    if (!keep) window_ = centred();
    std::pair<uint64_t, uint64_t> bytes = in_bytes(*window_);
    const uint64_t anchor_start = table.offset_of_line(anchor.first_line);
    if (anchor_start < bytes.first || anchor_start >= bytes.second) {
        window_ = centred();
        bytes = in_bytes(*window_);
    }
    return bytes;
}

void TabSyntax::recompute(int refresh_kind) {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view || !document || !highlighter_) {
        clear_request();
        return;
    }
    const editor::PieceTable& table = document->table;
    const uint64_t size = table.size();
    const uint64_t budget = editor::limits_for_mode(document->mode).highlight_window;
    uint64_t begin = 0;
    uint64_t end = size;
    if (size <= budget) {
        window_.reset();
    } else {
        std::tie(begin, end) = line_window(budget);
    }
    if (end <= begin) {
        clear_request();
        return;
    }
    const bool want_folds = begin == 0 && end == size && view->folding_active();
    const RequestKey key{document, highlighter_.get(), view->edit_version(), begin, end, want_folds};
    if (refresh_kind == 0 && key_ && *key_ == key) return;
    if (!key_ || !(*key_ == key)) retry_done_ = false;
    key_ = key;

    SyntaxWorker::Request request;
    request.generation = bump(generation_, "the syntax request generation");
    request.highlighter = highlighter_;
    request.text.reserve(end - begin);
    table.for_each_chunk(begin, end - begin, [&](std::string_view chunk) {
        request.text.append(chunk);
        return true;
    });
    request.base = begin;
    request.line = view->first_visible_line();
    request.want_folds = want_folds;
    request.view_serial = view->edit_version();
    worker_.enqueue(std::move(request));
}

void TabSyntax::on_ready(const SyntaxWorker::Result& result) {
    TextView* view = tab_.view_;
    if (!view || result.generation != generation_) return;
    std::vector<EditorTokenSpan> spans = result.spans;
    for (EditorTokenSpan& span : spans) span.start += result.base;
    view->set_syntax_spans(std::move(spans));
    if (result.has_folds) {
        view->set_structural_folds(result.folds, result.view_serial);
    } else if (!result.want_folds) {
        view->clear_structural_folds();
    }
    if (result.timed_out && !retry_done_) {
        retry_done_ = true;
        recompute(1);
    }
}

void TabSyntax::on_chains_requested(quint64 serial, const std::vector<size_t>& points, size_t max_depth) {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view) return;
    if (document && highlighter_ && highlighter_->has_structure_chains() && max_depth != 0 && !points.empty()) {
        SyntaxWorker::ChainRequest request;
        request.serial = serial;
        request.document_version = document->table.version();
        request.highlighter = highlighter_;
        request.points.assign(points.begin(), points.end());
        request.max_depth = max_depth;
        request.line = view->first_visible_line();
        worker_.request_chains(std::move(request));
        return;
    }
    view->apply_selection_chains(serial, {}, {});
}

void TabSyntax::on_chains_ready(const SyntaxWorker::ChainResult& result) {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view) return;
    if (!document || result.document_version != document->table.version()) {
        view->apply_selection_chains(result.serial, {}, {});
        return;
    }
    const uint64_t size = document->table.size();
    TextView::SelectionChains chains;
    chains.reserve(result.chains.size());
    for (const auto& chain : result.chains) {
        auto& out = chains.emplace_back();
        out.reserve(chain.size());
        for (const EditorByteRange& range : chain)
            out.emplace_back(std::min<uint64_t>(range.start, size), std::min<uint64_t>(range.end, size));
    }
    view->apply_selection_chains(result.serial, chains,
                                 std::vector<size_t>(result.points.begin(), result.points.end()));
}

void TabSyntax::on_index_finalized() {
    const editor::Document* document = tab_.document_.get();
    if (!document) return;
    if (highlighter_) recompute(1);
    if (!EditorSettings::instance().indexCacheEnabled()) return;
    if (!document->clean_state() || document->dirty()) return;
    if (document->path.empty() || document->mode == editor::DocumentMode::Normal) return;
    const editor::SidecarKey& key = tab_.loader_.sidecar_key();
    if (key == editor::SidecarKey{}) return;
    SidecarStore::store_async(QString::fromStdString(editor::path_to_utf8(document->path)), key,
                              document->table.line_index());
}

}  // namespace zun_app
