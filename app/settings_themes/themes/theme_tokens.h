// The record through which the application learns its look: the colours of
// the active colour scheme, its syntax theme and the interface metrics; and
// the reader of one colour-scheme block of a theme document.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QString>

#include <array>
#include <span>

#include "app/settings_themes/themes/theme_mode.h"

namespace zun_app {

// Badge-dot colours of file types. No defaults: a member a scheme leaves out
// stays invalid and the badge painter uses its own colour for that type.
struct FileDots {
    QColor csv, cpp, h, md, log, txt, fb2, epub, pdf, rtf;

    bool operator==(const FileDots&) const = default;
};

// Field names equal the JSON keys that set them (case-sensitive).
struct ThemeTokens {
    // Required in every scheme block.
    QColor bg, chrome, chrome2, panel, elevated, overlay, border, borderStrong, text, textDim, textFaint, accent,
        accentText, accentDim, gutter, activeLine, sel, match, matchActive;
    std::array<QColor, 7> rainbow;  // optional as a whole
    QColor add, addBg, del, delBg, warn, scroll;
    // Optional; fill_token_defaults supplies what a block leaves out.
    QColor hover, scrim, diffPillUnstaged, diffFiller, placeholderStripe, placeholderStripeAlt, shadowDialog, danger,
        projectMark, sheet, sheetInk, sheetInkDim, sheetCanvas;
    FileDots fileDots;
    // The scheme's syntax theme as compact JSON; empty when it has none.
    QByteArray syn;
    // Metrics, from the top level of an interface theme document.
    int rowH = 24;
    double fontSize = 13.5;
    int uiFont = 13;
    int tabH = 36;
    int radius = 6;
    int railW = 48;
    int railIcon = 21;
    int statusH = 24;
    QString density;
    QString mono;  // a comma-separated family list
    QString chromeKind;

    bool operator==(const ThemeTokens&) const = default;
};

// One colour field with its JSON key.
struct TokenColorField {
    const char* key;
    QColor ThemeTokens::*member;
};
struct FileDotField {
    const char* key;
    QColor FileDots::*member;
};

// The 25 required colours, the 13 optional ones and the ten file dots, each
// in field order.
std::span<const TokenColorField> required_color_fields();
std::span<const TokenColorField> optional_color_fields();
std::span<const FileDotField> file_dot_fields();

// The key's value as text (a non-string reads as empty) parsed with
// parse_css_color. An invalid result sets *ok to false; it never sets true.
QColor color_of(const QJsonObject& object, const QString& key, bool* ok);

// An absent key leaves *target alone and gives true; otherwise the parsed
// colour is stored, valid or not, and the result says whether it is valid.
bool optional_color(const QJsonObject& object, const QString& key, QColor* target);

// Reads the colours and "syn" of a scheme block into *tokens and fills the
// optional colours' defaults for `mode`; the metrics are not touched. On
// failure writes one message through `error` (when not null) and leaves
// *tokens partly filled.
bool parse_scheme_colors(const QJsonObject& block, ThemeMode mode, ThemeTokens* tokens, QString* error);

// Gives every optional colour that is still invalid its default for `mode`;
// the rainbow is replaced as a whole when its first colour is invalid.
void fill_token_defaults(ThemeTokens* tokens, ThemeMode mode);

// The default rainbow of dark (true) or light (false) schemes.
std::array<QColor, 7> rainbow_palette(bool dark);

// Copies the metrics (rowH to chromeKind) and nothing else.
void copy_metrics(const ThemeTokens& from, ThemeTokens* to);

}  // namespace zun_app
