#include "app/format_views/table/model/csv_cells.h"

namespace zun_app {

namespace {

struct CellList {
    std::vector<std::string>& cells;
    std::string current;
    size_t max_cells;

    bool text(std::string_view run) {
        current.append(run);
        return true;
    }
    bool end_cell() {
        cells.push_back(std::move(current));
        current.clear();
        return cells.size() < max_cells;
    }
};

}  // namespace

std::vector<std::string> split_cells(std::string_view row, char delimiter, size_t max_cells, bool* cut) {
    std::vector<std::string> cells;
    if (cut != nullptr) *cut = false;
    if (max_cells == 0) return cells;
    CellList sink{cells, {}, max_cells};
    CsvCellParser parser(delimiter);
    if (!parser.feed(row, sink)) {
        // Stopped at the limit with a delimiter behind the last cell kept.
        if (cut != nullptr) *cut = true;
        return cells;
    }
    parser.finish(sink);
    return cells;
}

}  // namespace zun_app
