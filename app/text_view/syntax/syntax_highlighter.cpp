#include "app/text_view/syntax/syntax_highlighter.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace zun_app {
namespace {

// The plug-in takes the points as size_t; on this platform that is the same
// type as the host's u64 offsets, so the vector is passed as it is.
static_assert(std::is_same_v<size_t, uint64_t>);

bool has_cap(const EditorPluginInfo* info, uint32_t cap) {
    return info != nullptr && (info->capabilities & cap) != 0;
}

// The plug-in's cancel callback: asks the predicate behind `user`.
int ask_predicate(void* user) {
    const auto* predicate = static_cast<const std::function<bool()>*>(user);
    return (*predicate)() ? 1 : 0;
}

}  // namespace

std::unique_ptr<SyntaxHighlighter> SyntaxHighlighter::create(const editor::LoadedPlugin& plugin,
                                                             std::string_view language) {
    const EditorPluginInfo* info = plugin.info;
    if (!has_cap(info, EDITOR_CAP_SYNTAX) || info->tokenize == nullptr) return nullptr;
    return std::make_unique<SyntaxHighlighter>(plugin, language);
}

SyntaxHighlighter::SyntaxHighlighter(const editor::LoadedPlugin& plugin, std::string_view language)
    : plugin_(&plugin), language_(language) {
    const EditorPluginInfo* d = info();
    if (has_cap(d, EDITOR_CAP_SYNTAX) && d->syntax_create != nullptr) state_ = d->syntax_create(language_.c_str());
}

SyntaxHighlighter::~SyntaxHighlighter() { release_state(); }

SyntaxHighlighter::SyntaxHighlighter(SyntaxHighlighter&& other) noexcept
    : plugin_(std::exchange(other.plugin_, nullptr)),
      language_(std::move(other.language_)),
      state_(std::exchange(other.state_, nullptr)),
      turn_(std::exchange(other.turn_, std::make_unique<CallTurn>())) {}

SyntaxHighlighter& SyntaxHighlighter::operator=(SyntaxHighlighter&& other) noexcept {
    if (this != &other) {
        release_state();
        plugin_ = std::exchange(other.plugin_, nullptr);
        language_ = std::move(other.language_);
        state_ = std::exchange(other.state_, nullptr);
        std::swap(turn_, other.turn_);
    }
    return *this;
}

void SyntaxHighlighter::release_state() noexcept {
    const EditorPluginInfo* d = info();
    if (d != nullptr && d->syntax_destroy != nullptr) d->syntax_destroy(state_);
    state_ = nullptr;
}

std::vector<EditorTokenSpan> SyntaxHighlighter::tokenize(std::string_view text, uint64_t base,
                                                         const std::function<bool()>& cancelled) const {
    std::vector<EditorTokenSpan> result;
    const EditorPluginInfo* d = info();
    if (!has_cap(d, EDITOR_CAP_SYNTAX) || d->tokenize == nullptr || text.empty()) return result;

    EditorCancelFn callback = cancelled ? &ask_predicate : nullptr;
    void* user = cancelled ? const_cast<std::function<bool()>*>(&cancelled) : nullptr;
    EditorTokenSpan* spans = nullptr;
    size_t count = 0;
    const int code = d->tokenize(state_, text.data(), text.size(), base, callback, user, &spans, &count);
    if (code == EDITOR_OK && spans != nullptr && count > 0) result.assign(spans, spans + count);
    if (spans != nullptr && d->free_spans != nullptr) d->free_spans(spans);
    return result;
}

bool SyntaxHighlighter::has_structure() const {
    const EditorPluginInfo* d = info();
    return has_cap(d, EDITOR_CAP_SYNTAX_STRUCTURE) && d->structure_nodes != nullptr && d->free_structure != nullptr;
}

bool SyntaxHighlighter::has_structure_chains() const {
    return has_structure() && info()->structure_chains != nullptr;
}

std::optional<std::vector<StructureNode>> SyntaxHighlighter::structure_nodes() {
    if (!has_structure()) return std::nullopt;
    const EditorPluginInfo* d = info();
    EditorStructureNode* nodes = nullptr;
    size_t count = 0;
    if (d->structure_nodes(state_, &nodes, &count) != EDITOR_OK) return std::nullopt;
    if (count > 0 && nodes == nullptr) return std::nullopt;

    std::vector<StructureNode> result;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const EditorStructureNode& in = nodes[i];
        StructureNode& out = result.emplace_back();
        out.extent = {in.extent[0], in.extent[1]};
        out.start_line = in.start_line;
        out.end_line = in.end_line;
        if (in.parent >= 0 && static_cast<size_t>(in.parent) < i) out.parent = static_cast<uint32_t>(in.parent);
        out.kind = in.kind;
        if (in.label != nullptr) out.label = in.label;
    }
    if (nodes != nullptr) d->free_structure(nodes, count);
    return result;
}

std::vector<std::vector<EditorByteRange>> SyntaxHighlighter::structure_chains(const std::vector<uint64_t>& points,
                                                                              uint64_t max_depth) const {
    std::vector<std::vector<EditorByteRange>> result;
    if (!has_structure_chains() || max_depth == 0 || points.empty()) return result;
    // The buffer is |points| x depth records: keep the product bounded (and
    // free of overflow) by lowering the depth; the plug-in is told the depth
    // actually used, so the blocks still line up.
    if (points.size() > kMaxChainRecords) return result;
    const uint64_t depth = std::min<uint64_t>(max_depth, kMaxChainRecords / points.size());

    std::vector<EditorByteRange> ranges(points.size() * depth, EditorByteRange{0, 0});
    std::vector<size_t> counts(points.size(), 0);
    const int code =
        info()->structure_chains(state_, points.data(), points.size(), depth, ranges.data(), counts.data());
    if (code != EDITOR_OK) return result;

    result.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const auto first = ranges.begin() + static_cast<std::ptrdiff_t>(i * depth);
        result[i].assign(first, first + static_cast<std::ptrdiff_t>(std::min<uint64_t>(counts[i], depth)));
    }
    return result;
}

}  // namespace zun_app
