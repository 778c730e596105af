// The advance of every grapheme cluster of a text as one unwrapped Qt text
// line gives it (the cursor x after the cluster minus the cursor x before
// it), at a cost linear in the text's length.
//
// Qt's cursor-to-x query walks the glyphs from the start of the script item
// up to the line, so asking it once per cluster over one long line costs
// time quadratic in the line's length (a 8,192-character line with wide
// characters took over 300 ms). Where the glyphs map one to one to the code units, the
// glyph runs give every position at once. Otherwise the text is measured in
// short pieces cut after a space that precedes a letter of a script of its
// own, where shaping carries little context across; callers that need exact
// positions re-anchor at the cuts. Right-to-left text is measured as one
// line, as its cursor positions depend on the bidirectional order of the
// whole text.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextLayout>

#include <vector>

namespace zun_app {

// `bounds` are the text's grapheme boundaries (0 first, the length last);
// the result has one entry per cluster. `formats` are applied as on the
// whole text. A TAB cluster's entry is whatever its piece gives: its real
// width depends on where it stands in its line. `piece_starts`, when given,
// marks the clusters that begin a piece: the widths on either side of such a
// cut may differ from the whole line's, whose shaping crosses it.
std::vector<double> cluster_advances(const QString& text, const QFont& font, const std::vector<int>& bounds,
                                     const QList<QTextLayout::FormatRange>& formats,
                                     std::vector<bool>* piece_starts = nullptr);

// The x of each code unit of `text` (the text of `line`, from the line's
// first unit) read from the line's glyph runs, when each run's glyphs are
// exactly what its font maps its characters to, in order (no ligature,
// decomposition, surrogate pair or reordering) and no TAB is among them
// (glyphs at and after a TAB need not stand at their cursor positions). Qt
// leaves the trailing blanks of a line out of its runs: the result is the
// number of units covered, the rest being spaces and TABs; -1 when the
// glyphs cannot be read as cursor positions.
int glyph_positions(const QTextLine& line, QStringView text, std::vector<double>& x);

// True when some code unit of `text` has a right-to-left direction class.
bool has_right_to_left(const QString& text);

}  // namespace zun_app
