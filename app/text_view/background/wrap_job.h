// What the row-count and layout tasks share: their private font objects and
// the split between Qt's shaping (paragraphs of at most 8192 bytes) and the
// engine's chunked wrap (longer ones), with cancellation polled between
// texts and between the engine's 256 KiB segmentation pieces, so that a
// drain never waits for a whole huge line.
#pragma once

#include <QFont>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/measure/qt_grapheme_segmenter.h"
#include "app/text_view/measure/qt_paragraph_shaper.h"
#include "app/text_view/measure/qt_width_measurer.h"
#include "editor/layout/grapheme_segmenter.h"
#include "editor/layout/paragraph_layout.h"

namespace zun_app {

// The measuring settings of one request.
struct WrapParams {
    QString font;  // QFont's string form
    double width = 0;
    int tab_width = 4;
    bool ligatures = true;
    bool cell_grid = true;
    editor::layout::WrapIndentMode wrap_indent_mode = editor::layout::WrapIndentMode::None;
};

// What row-count and layout requests share.
struct WrapRequestFields {
    uint64_t revision = 0;
    uint64_t measurer_generation = 0;
    double width = 0;  // the effective wrap width
    QString font;     // QFont's string form
    int tab_width = 4;
    bool ligatures = true;
    bool cell_grid = true;
    editor::layout::WrapIndentMode wrap_indent_mode = editor::layout::WrapIndentMode::None;
    uint64_t indent_generation = 0;
    uint64_t layout_generation = 0;  // LayoutManager::layout_generation when the request was built
    uint32_t first_line = 0;
    int32_t band = 0;  // the task's initial priority
    int32_t distance = 0;
    int64_t line = 0;                // the line the view computes the task's priority from
    std::vector<std::string> texts;  // without their line breaks
    uint64_t generation = 0;         // the task's scheduler generation (dropped once its class moves past it)
};

// The request's stamps, echoed in its result so that the receiver can
// refuse a result that went stale while the task ran.
struct WrapResultStamps {
    uint64_t revision = 0;
    uint64_t measurer_generation = 0;
    double width = 0;
    uint64_t indent_generation = 0;
    uint32_t first_line = 0;
    uint64_t layout_generation = 0;
};

WrapParams wrap_params_of(const WrapRequestFields& request);
WrapResultStamps stamps_of(const WrapRequestFields& request);
// A task of `task_class` at the request's priority and generation, not
// exclusive; the caller gives it its body.
BackgroundScheduler::TaskSpec wrap_task_spec(TaskClass task_class, const WrapRequestFields& request);

// How many texts each road measured.
struct WrapRoads {
    size_t shaped = 0;  // Qt's shaper
    size_t engine = 0;  // the engine's wrap
};

// The font a background task measures with: built from its string form,
// with the ligature features off unless ligatures are wanted.
QFont background_font(const QString& font, bool ligatures);

// Hands the engine's wrap nothing more to segment once the flag is set, so
// the rest of a long paragraph is skipped piece by piece.
class CancellableSegmenter final : public editor::layout::IGraphemeSegmenter {
public:
    CancellableSegmenter(const editor::layout::IGraphemeSegmenter& inner, const std::atomic<bool>& cancel)
        : inner_(inner), cancel_(cancel) {}

    void segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const override;
    void segment_compact(std::string_view text, bool with_breaks,
                         editor::layout::CompactClusters& out) const override;

private:
    const editor::layout::IGraphemeSegmenter& inner_;
    const std::atomic<bool>& cancel_;
};

// The font objects of one task, built once for its whole run of texts.
class WrapTools {
public:
    explicit WrapTools(const WrapParams& params);

    // Nothing when `cancel` was set before the text was done.
    std::optional<int> row_count(std::string_view text, const std::atomic<bool>& cancel);
    std::optional<editor::layout::ParagraphLayout> layout(std::string_view text, const std::atomic<bool>& cancel);

    const WrapRoads& roads() const { return roads_; }
    const QFont& font() const { return font_; }

private:
    static bool shaped(std::string_view text) { return text.size() <= QtParagraphShaper::kMaxShapedBytes; }

    WrapParams params_;
    QFont font_;
    QtWidthMeasurer measurer_;
    QtGraphemeSegmenter segmenter_;
    QtParagraphShaper shaper_;
    bool engine_cell_grid_;
    WrapRoads roads_;
};

// Row counts or layouts of `texts` in order; nothing when cancelled (the
// flag is checked before every text). `roads` receives what measured them.
std::optional<std::vector<int>> count_rows(const std::vector<std::string>& texts, const WrapParams& params,
                                           const std::atomic<bool>& cancel, WrapRoads* roads = nullptr);
std::optional<std::vector<editor::layout::ParagraphLayout>> layout_paragraphs(const std::vector<std::string>& texts,
                                                                             const WrapParams& params,
                                                                             const std::atomic<bool>& cancel,
                                                                             WrapRoads* roads = nullptr);

}  // namespace zun_app
