// One syntax plug-in's tokenizer state for one document, behind an object:
// creates and releases the plug-in's state, tokenizes with a cancel
// predicate, copies the plug-in's spans and structure out of its memory and
// releases that memory through the plug-in. The program has no tokenizer of
// its own; every failure of the plug-in reads as "nothing" (no spans, no
// structure, no chains) and is not reported.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_view/syntax/call_turn.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

// The host's copy of one EditorStructureNode.
struct StructureNode {
    static constexpr uint32_t kNoParent = 0xFFFFFFFFu;

    std::array<uint64_t, 2> extent{};  // the plug-in's own values, copied
    uint64_t start_line = 0;
    uint64_t end_line = 0;
    uint32_t parent = kNoParent;  // index of the parent in the same vector, always below the node's own
    uint32_t kind = 0;
    std::string label;

    friend bool operator==(const StructureNode&, const StructureNode&) = default;
};

// Created on the GUI thread; the calls run on background threads, one at a
// time per highlighter (the syntax worker takes `turn` for each). A plug-in
// is called concurrently for different documents and keeps per-document data
// in its state. Owners share it with the calls they start, so it goes with
// the last of them: normally the editor tab on the GUI thread, or a call the
// tab stopped waiting for, on that call's thread. The plug-in stays loaded
// for the whole process, so this may outlive the tab that made it.
class SyntaxHighlighter {
public:
    // Null when the plug-in has no descriptor, lacks the syntax capability or
    // has no tokenize entry.
    static std::unique_ptr<SyntaxHighlighter> create(const editor::LoadedPlugin& plugin, std::string_view language);

    // Creates the state through syntax_create when the plug-in has it (the
    // state may be null; it is passed to every later call as it is).
    SyntaxHighlighter(const editor::LoadedPlugin& plugin, std::string_view language);
    // Releases the state through syntax_destroy whenever the plug-in has it,
    // even a null state.
    ~SyntaxHighlighter();
    // The source keeps no plug-in and no state.
    SyntaxHighlighter(SyntaxHighlighter&& other) noexcept;
    SyntaxHighlighter& operator=(SyntaxHighlighter&& other) noexcept;
    SyntaxHighlighter(const SyntaxHighlighter&) = delete;
    SyntaxHighlighter& operator=(const SyntaxHighlighter&) = delete;

    // Spans with starts relative to `text`; `base` is the text's offset in
    // the document. The plug-in asks `cancelled` (may be empty) on the
    // calling thread whether to stop. An empty text is not sent.
    std::vector<EditorTokenSpan> tokenize(std::string_view text, uint64_t base,
                                          const std::function<bool()>& cancelled) const;

    // The plug-in describes the structure: capability 0x800 with
    // structure_nodes and free_structure.
    bool has_structure() const;
    // The structure of the state's last tokenized text; none when the
    // plug-in offers no structure or reports failure.
    std::optional<std::vector<StructureNode>> structure_nodes();

    // has_structure and a structure_chains entry as well.
    bool has_structure_chains() const;
    // For each point, the ranges that enclose it, innermost first, at most
    // `max_depth` of them; empty on failure, without points or with depth 0.
    std::vector<std::vector<EditorByteRange>> structure_chains(const std::vector<uint64_t>& points,
                                                               uint64_t max_depth) const;

    // Whoever may call from several threads takes this turn around each
    // call, so that the plug-in never sees one state on two threads.
    CallTurn& turn() const { return *turn_; }

    const editor::LoadedPlugin* plugin() const { return plugin_; }
    const std::string& language() const { return language_; }

    // The most range records structure_chains hands the plug-in at once (16
    // MiB); a larger request gets a proportionally smaller depth.
    static constexpr uint64_t kMaxChainRecords = uint64_t{1} << 20;

private:
    const EditorPluginInfo* info() const { return plugin_ != nullptr ? plugin_->info : nullptr; }
    void release_state() noexcept;

    const editor::LoadedPlugin* plugin_ = nullptr;
    std::string language_;
    EditorSyntaxState* state_ = nullptr;
    std::unique_ptr<CallTurn> turn_ = std::make_unique<CallTurn>();
};

}  // namespace zun_app
