#include "app/text_view/measure/qt_width_measurer.h"

#include <QString>

namespace zun_app {

QtWidthMeasurer::QtWidthMeasurer(const QFont& font) : font_(font), metrics_(font) { fill_ascii(); }

void QtWidthMeasurer::set_font(const QFont& font) {
    font_ = font;
    metrics_ = QFontMetricsF(font_);
    ++font_generation_;
    cluster_cache_.clear();
    fill_ascii();
}

void QtWidthMeasurer::fill_ascii() {
    for (char16_t c = 0; c < 128; ++c) ascii_advance_[c] = static_cast<float>(metrics_.horizontalAdvance(QChar(c)));
    space_ = ascii_advance_[' '];
}

float QtWidthMeasurer::advance(std::string_view cluster) const {
    if (cluster.size() == 1 && static_cast<unsigned char>(cluster[0]) < 0x80)
        return ascii_advance_[static_cast<unsigned char>(cluster[0])];
    if (const auto hit = cluster_cache_.find(cluster); hit != cluster_cache_.end()) return hit->second;
    ++metric_queries_;
    const QString text = QString::fromUtf8(cluster.data(), static_cast<qsizetype>(cluster.size()));
    const auto width = static_cast<float>(metrics_.horizontalAdvance(text));
    if (cluster_cache_.size() < kClusterCacheLimit) cluster_cache_.emplace(cluster, width);
    return width;
}

}  // namespace zun_app
