// The engine's width interface over a Qt font: ASCII from a 128-entry table,
// other clusters from a bounded cache in front of the font metrics. The cache
// is filled by const queries, so one instance belongs to one thread.
#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "editor/layout/width_measurer.h"

namespace zun_app {

class QtWidthMeasurer final : public editor::layout::IWidthMeasurer {
public:
    static constexpr size_t kClusterCacheLimit = 4096;

    explicit QtWidthMeasurer(const QFont& font);

    // Takes a new font; the generation rises by one and the cache empties,
    // so layouts stamped with the old generation no longer match.
    void set_font(const QFont& font);
    const QFont& font() const { return font_; }

    float space_advance() const override { return space_; }
    float advance(std::string_view cluster) const override;
    uint64_t generation() const override { return font_generation_; }

    size_t cached_clusters() const { return cluster_cache_.size(); }
    // How many clusters were measured through the font metrics so far.
    uint64_t metric_queries() const { return metric_queries_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    void fill_ascii();

    QFont font_;
    QFontMetricsF metrics_;
    std::array<float, 128> ascii_advance_{};
    float space_ = 0;
    uint64_t font_generation_ = 1;
    mutable std::unordered_map<std::string, float, Hash, std::equal_to<>> cluster_cache_;
    mutable uint64_t metric_queries_ = 0;
};

}  // namespace zun_app
