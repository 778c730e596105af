// The longest run of consecutive document lines that a viewport shows.
#pragma once

#include <QMetaType>

#include <cstdint>

namespace zun_app {

struct VisibleRun {
    uint32_t first_line = 0;
    uint32_t rows = 0;  // visual rows: a wrapped line adds one per row

    friend bool operator==(const VisibleRun&, const VisibleRun&) = default;
};

}  // namespace zun_app

Q_DECLARE_METATYPE(zun_app::VisibleRun)
