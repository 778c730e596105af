// How many files a search of one table snapshot will go through, for the
// progress report's total.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/workspace/table/file_table.h"

namespace zun_app {

// The table's rows the mask keeps (all without a mask; rows past its end
// are kept), less those of the folders the overlay replaces, plus the
// overlay's own files; -1 without a table.
int64_t expected_files(const editor::FileTableSnapshot& snapshot, const std::vector<bool>* mask);

}  // namespace zun_app
