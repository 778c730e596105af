// Two small questions asked of an editor font.
#pragma once

#include <QFont>

namespace zun_app {

// Turns off the ligature features (liga, clig, calt, dlig) of `font`. Before
// Qt 6.7 fonts have no per-feature switch; there the font is asked to skip
// optional shaping, which drops ligatures (and kerning) of simple scripts
// while complex scripts are still shaped.
void disable_ligatures(QFont& font);

// True when "i", "W" and the space have the same advance (within 0.01 px).
bool is_monospace(const QFont& font);

}  // namespace zun_app
