// The three fonts of the program, built from the settings catalogue (each
// family setting and size once): the monospaced editor font, the interface font and the side-panel
// font; plus the built-in symbol font and one notice when a font key changes.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include "app/settings_themes/settings/font_description.h"

namespace zun_app {

class FontManager : public QObject {
    Q_OBJECT

public:
    // The line-height multiple used when the stored one is unusable, and the
    // range a stored one is clamped to.
    static constexpr double kDefaultLineHeight = 1.5;
    static constexpr double kMinLineHeight = 0.5;
    static constexpr double kMaxLineHeight = 4.0;

    static FontManager& instance();

    FontManager();

    QFont editorFont() const;
    QFont uiFont() const;
    QFont panelFont() const;
    // The editor's line height in multiples of the font height. A value that
    // is not a finite positive number reads as kDefaultLineHeight; others are
    // clamped to [kMinLineHeight, kMaxLineHeight].
    double editorLineHeightMult() const;

    // Makes uiFont() the application-wide font.
    void applyGlobal();
    // Whether the font database knows "Zun Symbols" (any letter case).
    bool symbolFontAvailable() const;
    // Adds the built-in symbol font to the font database unless a font of
    // that family is already known.
    void registerUserFonts();

signals:
    void fontsChanged();

private slots:
    void on_setting_changed(const QString& key);
};

}  // namespace zun_app
