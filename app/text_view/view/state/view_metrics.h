// The text view's metrics and display options: what the editor font
// measures (row height, cell width, ascent), the gutter's width, the widest
// row painted so far, the tab width, and the settings the view lays out and
// paints with (wrap, wrap indent, ligatures, cell grid, the font override,
// the gutter's columns, the caret width). Written only here; every value has
// the range its readers rely on (a row height of at least 1, a tab width of
// at least 1, widths of at least 0).
#pragma once

#include <QFont>

#include <optional>

#include "app/text_view/view/state/gutter_metrics.h"
#include "editor/layout/layout_manager.h"

namespace zun_app {

class EditorSettings;

class ViewMetrics {
public:
    // Measures `font`, rows `line_height_mult` times its line spacing.
    void measure_font(const QFont& font, double line_height_mult);
    // The gutter's columns and width; true when the width changed.
    bool set_gutter(const GutterMetrics& gutter);
    // Reads the display settings the view keeps between frames; true when
    // ligatures or the cell grid changed (rows are shaped anew).
    bool read_settings(const EditorSettings& settings);
    // Below 1 becomes 4; true when the width changed.
    bool set_tab_width(int width);
    // True when the mode changed.
    bool set_word_wrap(bool on);
    void set_wrap_indent_mode(editor::layout::WrapIndentMode mode) { wrap_indent_mode_ = mode; }
    // True when the override changed.
    bool set_font_override(const QFont& font);
    // True when `px` is wider than every row measured so far (and is kept).
    bool widen_to(int64_t px);
    void forget_widest_row() { widest_row_ = 0; }

    int row_height() const { return row_height_; }
    int char_width() const { return char_width_; }  // advance of a space; the unit of the gutter's columns
    int ascent() const { return ascent_; }
    int tab_width() const { return tab_width_; }  // columns
    int64_t widest_row() const { return widest_row_; }
    // Pixels per step of the horizontal scroll bar: 1 unless the widest row
    // is wider than an int can count, so that any x can be scrolled to.
    int horizontal_scale() const { return horizontal_scale_; }
    void set_horizontal_scale(int scale) { horizontal_scale_ = scale < 1 ? 1 : scale; }
    int caret_width() const { return caret_width_; }
    int gutter_width() const { return gutter_.width; }
    int number_digits() const { return gutter_.number_digits; }
    bool word_wrap() const { return word_wrap_; }
    editor::layout::WrapIndentMode wrap_indent_mode() const { return wrap_indent_mode_; }
    bool ligatures() const { return ligatures_; }
    bool cell_grid() const { return cell_grid_; }
    const std::optional<QFont>& font_override() const { return font_override_; }
    // "settings/editor/lineNumbers" and "settings/editor/foldMarkers", read
    // when the editor settings change: the gutter is measured after every
    // edit, and the settings store reads its file on every call.
    bool line_numbers_on() const { return line_numbers_on_; }
    bool fold_markers_on() const { return fold_markers_on_; }

private:
    int row_height_ = 1;
    int char_width_ = 0;
    int ascent_ = 0;
    int tab_width_ = 4;
    int64_t widest_row_ = 0;
    int horizontal_scale_ = 1;
    int caret_width_ = 2;
    GutterMetrics gutter_;
    bool word_wrap_ = false;
    editor::layout::WrapIndentMode wrap_indent_mode_ = editor::layout::WrapIndentMode::None;
    bool ligatures_ = true;
    bool cell_grid_ = true;
    std::optional<QFont> font_override_;
    bool line_numbers_on_ = true;
    bool fold_markers_on_ = true;
};

}  // namespace zun_app
