#include "app/text_view/background/wrap_job.h"

#include <utility>

#include "app/text_view/measure/font_traits.h"

namespace zun_app {

WrapParams wrap_params_of(const WrapRequestFields& request) {
    return WrapParams{request.font,     request.width,     request.tab_width,
                      request.ligatures, request.cell_grid, request.wrap_indent_mode};
}

WrapResultStamps stamps_of(const WrapRequestFields& request) {
    return WrapResultStamps{request.revision,          request.measurer_generation, request.width,
                            request.indent_generation, request.first_line,          request.layout_generation};
}

BackgroundScheduler::TaskSpec wrap_task_spec(TaskClass task_class, const WrapRequestFields& request) {
    BackgroundScheduler::TaskSpec spec;
    spec.task_class = task_class;
    spec.band = request.band;
    spec.distance = request.distance;
    spec.generation = request.generation;
    spec.exclusive = false;
    spec.line = request.line;
    return spec;
}

QFont background_font(const QString& font, bool ligatures) {
    QFont result;
    result.fromString(font);
    if (!ligatures) disable_ligatures(result);
    return result;
}

void CancellableSegmenter::segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const {
    // Appending nothing is safe for the wrap: it moves on to the next piece
    // and ends with a result that the caller throws away.
    if (cancel_.load(std::memory_order_relaxed)) return;
    inner_.segment(text, out);
}

void CancellableSegmenter::segment_compact(std::string_view text, bool with_breaks,
                                           editor::layout::CompactClusters& out) const {
    if (cancel_.load(std::memory_order_relaxed)) {
        // One cluster a byte and no break: as safe as appending nothing.
        out.joined.clear();
        out.breaks.assign(with_breaks ? text.size() : 0, 0);
        return;
    }
    inner_.segment_compact(text, with_breaks, out);
}

WrapTools::WrapTools(const WrapParams& params)
    : params_(params),
      font_(background_font(params.font, params.ligatures)),
      measurer_(font_),
      shaper_(font_, params.tab_width, params.cell_grid),
      engine_cell_grid_(params.cell_grid && is_monospace(font_)) {}

std::optional<int> WrapTools::row_count(std::string_view text, const std::atomic<bool>& cancel) {
    if (shaped(text)) {
        ++roads_.shaped;
        return shaper_.line_count(text, params_.width, params_.wrap_indent_mode);
    }
    ++roads_.engine;
    const CancellableSegmenter segmenter(segmenter_, cancel);
    const int rows = editor::layout::wrap_row_count(text, params_.width, measurer_, segmenter, params_.tab_width,
                                                    params_.wrap_indent_mode, engine_cell_grid_);
    if (cancel.load()) return std::nullopt;
    return rows;
}

std::optional<editor::layout::ParagraphLayout> WrapTools::layout(std::string_view text,
                                                                const std::atomic<bool>& cancel) {
    if (shaped(text)) {
        ++roads_.shaped;
        return shaper_.layout(text, params_.width, params_.wrap_indent_mode);
    }
    ++roads_.engine;
    const CancellableSegmenter segmenter(segmenter_, cancel);
    editor::layout::ParagraphLayout result =
        editor::layout::wrap_paragraph(text, params_.width, measurer_, segmenter, params_.tab_width,
                                       params_.wrap_indent_mode, engine_cell_grid_);
    if (cancel.load()) return std::nullopt;
    return result;
}

namespace {

template <class T, class Measure>
std::optional<std::vector<T>> measure_all(const std::vector<std::string>& texts, const WrapParams& params,
                                          const std::atomic<bool>& cancel, WrapRoads* roads, Measure measure) {
    std::vector<T> out;
    if (texts.empty()) return out;
    if (cancel.load()) return std::nullopt;
    WrapTools tools(params);
    out.reserve(texts.size());
    for (const std::string& text : texts) {
        if (cancel.load()) return std::nullopt;
        std::optional<T> one = measure(tools, text);
        if (!one) return std::nullopt;
        out.push_back(std::move(*one));
    }
    if (roads) *roads = tools.roads();
    return out;
}

}  // namespace

std::optional<std::vector<int>> count_rows(const std::vector<std::string>& texts, const WrapParams& params,
                                           const std::atomic<bool>& cancel, WrapRoads* roads) {
    return measure_all<int>(texts, params, cancel, roads,
                            [&](WrapTools& tools, const std::string& text) { return tools.row_count(text, cancel); });
}

std::optional<std::vector<editor::layout::ParagraphLayout>> layout_paragraphs(const std::vector<std::string>& texts,
                                                                             const WrapParams& params,
                                                                             const std::atomic<bool>& cancel,
                                                                             WrapRoads* roads) {
    return measure_all<editor::layout::ParagraphLayout>(
        texts, params, cancel, roads, [&](WrapTools& tools, const std::string& text) { return tools.layout(text, cancel); });
}

}  // namespace zun_app
