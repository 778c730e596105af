// The text editor tab's syntax spans and selection chains: a highlighter
// bound for the document's language, requests of the whole document when it
// fits the mode's highlight window (else of a line window around the view,
// reused while the view stays inside its margins), results installed only
// when no newer request overtook them (each request's generation only
// grows), and one forced retry when the tokenizer ran out of time. Also the
// finished line index of a clean mapped file, kept in the line-index cache.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/text_view/syntax/syntax_highlighter.h"
#include "app/text_view/syntax/syntax_worker.h"
#include "editor/document/document.h"

namespace editor {
class PluginManager;
}

namespace zun_app {

class BackgroundScheduler;
class EditorWidget;

class TabSyntax {
public:
    TabSyntax(EditorWidget& tab, editor::PluginManager& plugins, BackgroundScheduler& scheduler);

    // Connects the worker's results and the view's chain requests.
    void wire();
    // A highlighter for `document`'s language (none without one); every
    // request made for the previous document is dropped.
    void rebind(editor::Document* document);
    // 0: send a request only when its key changed; 1: always.
    void recompute(int refresh_kind);
    // The line index is complete: the spans are asked again, and the index
    // of a clean mapped file is kept so that its next load skips indexing.
    void on_index_finalized();
    // Cancels and waits for the worker's jobs.
    void drain();
    // Before the tab goes: the worker leaves the scheduler.
    void detach();

    const SyntaxHighlighter* highlighter() const { return highlighter_.get(); }
    bool has_highlighter() const { return highlighter_ != nullptr; }
    const SyntaxWorker& worker() const { return worker_; }

private:
    // What the last syntax request covered.
    struct RequestKey {
        const editor::Document* document = nullptr;
        const SyntaxHighlighter* highlighter = nullptr;
        uint64_t text_version = 0;
        uint64_t begin = 0;
        uint64_t end = 0;
        bool want_folds = false;
        bool operator==(const RequestKey&) const = default;
    };

    void clear_request();
    // The bytes of the line window around the view's anchor, at most `budget`.
    std::pair<uint64_t, uint64_t> line_window(uint64_t budget);
    void on_ready(const SyntaxWorker::Result& result);
    void on_chains_requested(quint64 serial, const std::vector<size_t>& points, size_t max_depth);
    void on_chains_ready(const SyntaxWorker::ChainResult& result);

    EditorWidget& tab_;
    editor::PluginManager& plugins_;
    std::shared_ptr<SyntaxHighlighter> highlighter_;
    uint64_t generation_ = 0;
    std::optional<RequestKey> key_;
    // The line window of a large document's requests, kept while the view
    // stays inside its margins.
    std::optional<std::pair<uint32_t, uint32_t>> window_;
    bool retry_done_ = false;
    SyntaxWorker worker_;
    editor::Document::Subscription subscription_;
};

}  // namespace zun_app
