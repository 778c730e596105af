// The caret stops of one line of a wrapped Qt text layout: the cursor x at
// every grapheme boundary of the line, relative to the line's start, equal
// to what QTextLine::cursorToX gives.
//
// Asking cursorToX for every stop is not an option for long paragraphs: each
// call walks the glyphs from the start of its script item, so a paragraph of
// n characters costs time in n squared (a 8,192-character line took about
// 30 ms). Stops are read instead from the line's glyph runs where each code
// unit became exactly its own glyph, and otherwise from cluster advances
// measured in short pieces; Qt is asked directly only for the line's end,
// after TABs, around the cuts between pieces and for right-to-left text.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <vector>

namespace zun_app {

class LineStops {
public:
    // `bounds` are the grapheme boundaries of `text` (0 first, the length
    // last); `formats` are the ones set on the layout.
    LineStops(const QString& text, const std::vector<int>& bounds, const QFont& font,
              const QList<QTextLayout::FormatRange>& formats, double space_advance);

    // Fills `stop_x` (first 0) and `stop_unit` (first the line's start) with
    // one entry per boundary of `line`, ending at the line's end.
    void of_line(const QTextLine& line, std::vector<double>& stop_x, std::vector<int>& stop_unit);

private:
    bool from_glyph_runs(const QTextLine& line, std::vector<double>& stop_x, std::vector<int>& stop_unit);
    void from_advances(const QTextLine& line, std::vector<double>& stop_x, std::vector<int>& stop_unit);

    const QString& text_;
    const std::vector<int>& bounds_;
    const QFont& font_;
    const QList<QTextLayout::FormatRange>& formats_;
    double space_advance_;
    bool right_to_left_;
    std::vector<double> advances_;  // measured on first need
    std::vector<bool> piece_starts_;
    bool measured_ = false;
};

}  // namespace zun_app
