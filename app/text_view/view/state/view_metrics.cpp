#include "app/text_view/view/state/view_metrics.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "app/settings_themes/settings/editor_settings.h"

namespace zun_app {

void ViewMetrics::measure_font(const QFont& font, double line_height_mult) {
    const QFontMetrics metrics(font);
    row_height_ = std::max(1, static_cast<int>(std::lround(line_height_mult * metrics.lineSpacing())));
    char_width_ = std::max(0, metrics.horizontalAdvance(QLatin1Char(' ')));
    ascent_ = metrics.ascent();
}

bool ViewMetrics::set_gutter(const GutterMetrics& gutter) {
    const bool changed = gutter.width != gutter_.width;
    gutter_ = {std::max(0, gutter.number_digits), std::max(0, gutter.width)};
    return changed;
}

bool ViewMetrics::read_settings(const EditorSettings& settings) {
    line_numbers_on_ = settings.lineNumbersVisible();
    fold_markers_on_ = settings.foldMarkersVisible();
    caret_width_ = std::max(0, settings.caretWidth());
    const bool ligatures = settings.ligatures();
    const bool cell_grid = settings.cellGrid();
    const bool shaping = ligatures != ligatures_ || cell_grid != cell_grid_;
    ligatures_ = ligatures;
    cell_grid_ = cell_grid;
    return shaping;
}

bool ViewMetrics::set_tab_width(int width) {
    if (width < 1) width = 4;
    if (width == tab_width_) return false;
    tab_width_ = width;
    return true;
}

bool ViewMetrics::set_word_wrap(bool on) {
    if (on == word_wrap_) return false;
    word_wrap_ = on;
    return true;
}

bool ViewMetrics::set_font_override(const QFont& font) {
    if (font_override_ && *font_override_ == font) return false;
    font_override_ = font;
    return true;
}

bool ViewMetrics::widen_to(int64_t px) {
    if (px <= widest_row_) return false;
    widest_row_ = px;
    return true;
}

}  // namespace zun_app
