// The tables and helpers behind the Appearance and Fonts rows, kept apart
// from the page builder so they can be checked on their own.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app::settings_rows {

extern const QStringList kSwatchesDark;
extern const QStringList kSwatchesLight;
extern const QStringList kEditorFamilies;
extern const QStringList kUiFamilies;
extern const QStringList kLineHeights;

// The items of a font-family picker: the presets that are family lists,
// generic names or installed (in their order), then the other installed
// families sorted without regard to case. `installed` is the font
// database's list, already narrowed to fixed-pitch families where needed.
QStringList installed_family_items(const QStringList& presets, const QStringList& installed);
// The same over the system's font database.
QStringList installed_family_items(const QStringList& presets, bool fixed_pitch_only);

// The rich text of the editor font preview, from the stored settings.
QString font_preview_html();

// The stored interface language: 0 English, 1 Russian ("ru"), 2 Spanish ("es").
int stored_language_index();

// The swatch a stored accent selects among `swatches`: the same text, the
// light teal for the old "#0c9c8c", else the first.
int accent_index(const QStringList& swatches, const QString& stored);

// A stored line height as the picker shows it ('g', 3 digits).
QString line_height_text(double value);

}  // namespace zun_app::settings_rows
