// A paragraph layouter that lets Qt's text layout break lines and shape
// glyphs, for the background layout jobs. Results have the engine's row and
// caret-stop form (byte offsets into the paragraph's UTF-8), so the layout
// manager can take them in place of its own wrap. Meant for paragraphs of at
// most kMaxShapedBytes; longer ones go to the engine's wrap.
#pragma once

#include <QFont>

#include <string_view>

#include "app/text_view/measure/cell_snap_cache.h"
#include "editor/layout/paragraph_layout.h"

namespace zun_app {

// The hanging indent of continuation rows in pixels, by the engine's rule in
// double precision: the leading SPACE/TAB run (tab stops every tab width
// spaces) for Same, plus one tab width for Deep, 0 for None; clamped to
// [0, half the wrap width].
double compute_indent(std::string_view text, int tab_width, double space_advance, double wrap_width,
                      editor::layout::WrapIndentMode mode);

class QtParagraphShaper {
public:
    static constexpr size_t kMaxShapedBytes = 8192;

    // With `cell_grid` and a monospace font, clusters are snapped to cells
    // one space advance wide.
    QtParagraphShaper(const QFont& font, int tab_width, bool cell_grid);

    // Rows and caret stops of `text` wrapped at `width`; `width` and
    // `indent` are set, the generation stamps are left 0.
    editor::layout::ParagraphLayout layout(std::string_view text, double width,
                                           editor::layout::WrapIndentMode mode) const;
    // The number of rows `layout` gives, at least 1.
    int line_count(std::string_view text, double width, editor::layout::WrapIndentMode mode) const;

    double space_advance() const { return space_advance_; }
    double cell_width() const { return cell_width_; }

private:
    QFont font_;
    int tab_width_;
    double space_advance_;
    double cell_width_;
    mutable CellSnapCache snap_;
};

}  // namespace zun_app
