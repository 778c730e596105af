// The chips of the find-in-files panel: small tool buttons for the search
// scope, the lock on project rules, the chosen file sets and patterns, and
// the button that adds a filter. Each kind has an object name that the
// shared style sheet (token_qss) selects on.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QToolButton>

#include <cstdint>

#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

enum class TokenKind : int32_t {
    Scope = 0,    // "scopeToken": where to search; may have a menu
    Lock = 1,     // "lockToken": project rules in force; may have a menu and warn
    Set = 2,      // "setToken": a chosen file set; removable
    Pattern = 3,  // "patternToken": a typed file pattern; removable
    Add = 4,      // "addToken": opens the filter field
};

class SearchToken : public QToolButton {
    Q_OBJECT

public:
    // Space kept free at the right of removable chips and of chips with a
    // menu for the glyph the chip paints there.
    static constexpr int kGlyphInset = 18;

    // A value outside the enumeration gives a chip without an object name.
    explicit SearchToken(TokenKind kind, QWidget* parent = nullptr);

    TokenKind kind() const { return kind_; }
    bool has_menu() const { return has_menu_; }

    // Shows `text` as written: folder, project and set names and typed
    // patterns come from outside, and a '&' in them is a character, not a
    // keyboard mnemonic (so "a&b" reads "a&b" and Alt+B clicks nothing).
    void set_label(const QString& text);
    // The text given to set_label.
    QString label() const;

    // Stores the flag and the "hasMenu" property, pops the menu up at once
    // when true, and re-polishes the chip so that its style follows.
    void set_has_menu(bool has_menu);
    // Sets the "warn" property (the lock chip's warning look) and re-polishes.
    void set_warn(bool warn);
    // The 11-pixel chevron (chips with a menu) and cross (removable chips)
    // in `color`; until one is set, that glyph is not painted.
    void set_chevron_color(const QColor& color);
    void set_cross_color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repolish();

    TokenKind kind_;
    bool has_menu_ = false;
    QIcon chevron_;
    QIcon cross_;
};

// The style sheet of every chip kind and of the panel's filter field
// ("filterEdit"), in the colours and monospace family of `tokens`.
QString token_qss(const ThemeTokens& tokens);

}  // namespace zun_app
