// How each of the 16 syntax classes looks (colour, bold, italic,
// underline): the table, its JSON form, and the one process-wide active
// table that the text view reads while it paints.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace zun_app {

// The style handed to painters.
struct SyntaxStyle {
    QColor color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class SyntaxTheme {
public:
    struct ClassName {
        const char* name;
        std::uint32_t id;
    };
    static constexpr int kClassCount = 16;
    // Index = class id; names match exactly.
    static constexpr std::array<ClassName, kClassCount> kNames = {{
        {"plain", 0},     {"comment", 1},      {"keyword", 2},      {"type", 3},
        {"string", 4},    {"number", 5},       {"operator", 6},     {"function", 7},
        {"variable", 8},  {"punctuation", 9},  {"heading", 10},     {"link", 11},
        {"emphasis", 12}, {"strong", 13},      {"code_inline", 14}, {"table_header", 15},
    }};

    class Theme {
    public:
        struct Entry {
            std::optional<QColor> color;  // absent: the palette's text colour
            bool bold = false;
            bool italic = false;
            bool underline = false;

            bool operator==(const Entry&) const = default;
        };

        // The built-in dark table (equal to ":/themes/dark.json").
        static Theme builtin_dark();

        // The built-in dark table with the classes of `json` laid over it.
        // Empty when the text is not JSON (the parser's message) or not an
        // object ("theme root is not a JSON object"). A colour Qt cannot read
        // counts as no colour and is named through `error`, while the theme
        // is still given.
        static std::optional<Theme> from_json(const QByteArray& json, QString* error = nullptr);

        // The class's flags, and its colour or else the palette's text colour.
        SyntaxStyle style_for(std::uint32_t syntax_class, const QPalette& palette) const;

        bool operator==(const Theme&) const = default;

        std::unordered_map<std::uint32_t, Entry> entries;
    };

    // Replace or read the active table (initially builtin_dark). GUI thread.
    static void set_active(Theme theme);
    static const Theme& active();
    // Reads a resource or file and makes it active; on failure the active
    // table stays and `error` says why.
    static bool load_active(const QString& path, QString* error = nullptr);
    // Whether every class is an object with a "color" string Qt can read.
    static bool is_complete_theme_json(const QByteArray& json);
    static SyntaxStyle style_for(std::uint32_t syntax_class, const QPalette& palette);

private:
    static Theme& active_slot();
};

}  // namespace zun_app
