// The text editor tab's navigation: the caret read-out and the moves of the
// primary caret to a line, a byte offset or a line-and-column position, each
// clamped to the text and kept on code-point and CR LF boundaries. It keeps
// no state of its own: where the caret is, is the view's.
#pragma once

#include <cstdint>
#include <utility>

namespace zun_app {

class EditorWidget;

class TabNavigation {
public:
    explicit TabNavigation(EditorWidget& tab) : tab_(tab) {}

    // One-based line and code-point column of the primary caret; (1, 1)
    // without a view or while frozen.
    std::pair<int, int> cursor_line_col() const;
    void jump_to_line(uint32_t line);
    void reveal_offset(uint64_t offset);
    void reveal_position(uint32_t line, int column, int rows_above);

private:
    void collapse_primary_at(uint64_t offset);

    EditorWidget& tab_;
};

}  // namespace zun_app
