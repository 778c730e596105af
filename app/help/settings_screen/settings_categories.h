// The categories of the settings screen in rail order: id, label (translated
// in the settings view's context) and the SVG path data of the rail icon.
#pragma once

#include <QString>

#include <array>

namespace zun_app {

struct SettingsCategory {
    const char* id;
    const char* label;
    const char* icon;
};

extern const std::array<SettingsCategory, 8> kCats;

// The entry with exactly this id; null for none.
const SettingsCategory* find_category(const QString& id);

// Whether the category is offered: "updates" only while updates are.
bool category_offered(const SettingsCategory& category);

// Whether the current theme is Graphite or a plug-in theme on Graphite.
bool graphite_based();

// The current theme's radius less `by`, 0 when the radius is below by + 1.
int inner_radius(int by);

}  // namespace zun_app
