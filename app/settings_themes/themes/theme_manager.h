// The look of the whole application: which interface theme and colour
// scheme are active, the resulting tokens every painted widget reads, and
// the application-wide style, palette, window style sheets and syntax
// theme. Persists the choice, restores it at start-up (also when its theme
// comes from a plug-in that loads later) and announces changes.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "app/settings_themes/themes/theme_document.h"
#include "app/settings_themes/themes/theme_mode.h"
#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

struct ThemeSchemeInfo {
    QString id;
    QString name;
    ThemeMode kind = ThemeMode::Dark;
};

// One row of the theme list that the settings screen shows.
struct ThemeInfo {
    QString id;
    QString name;
    QString description;
    bool builtin = false;
    std::vector<ThemeSchemeInfo> schemes;
};

// " · name — description" for every plug-in row that has a description.
QString plugin_theme_caption(const std::vector<ThemeInfo>& themes);

class ThemeManager : public QObject {
    Q_OBJECT

public:
    // Settings keys; despite their names they hold a theme id and a scheme id.
    static constexpr char kDirectionKey[] = "appearance/direction";
    static constexpr char kModeKey[] = "appearance/mode";

    // The process-wide manager, created with Slate dark tokens; it applies
    // nothing until told to. GUI thread only.
    static ThemeManager& instance();

    ThemeManager();

    const ThemeTokens& tokens() const { return tokens_; }
    const QString& themeId() const { return theme_id_; }
    const QString& schemeId() const { return scheme_id_; }
    ThemeMode mode() const { return mode_; }
    ThemeDirection direction() const { return direction_; }

    // Restores the stored choice and applies it; writes nothing. A stored
    // theme that is not loaded yet is kept pending for setPluginThemes.
    void initFromSettings();

    // Switches, applies and persists; each does nothing for the current
    // choice or an id that names nothing (exact comparisons).
    void setTheme(const QString& theme_id);
    void setScheme(const QString& scheme_id);
    void setDirection(ThemeDirection direction);
    void setMode(ThemeMode mode);

    // Replaces the plug-in themes (skipping reserved or repeated ids, themes
    // without schemes and incomplete syntax themes), completes a pending
    // restore, falls back to Slate when the active plug-in theme is gone,
    // and emits themesChanged().
    void setPluginThemes(std::vector<ThemeDocument> documents);

    // Slate and Graphite, then the plug-in themes with their texts for
    // exactly `language` where the document has them.
    std::vector<ThemeInfo> themes(const QString& language) const;
    const ThemeDocument* plugin_theme(const QString& theme_id) const;

    // Recomputes the tokens from the current ids.
    void reloadTokens();
    // Pushes the tokens into the application (style once, palette, window
    // style sheets, syntax theme) and emits themeChanged(); needs a
    // QApplication.
    void apply();
    void persist() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void themeChanged();
    void themesChanged();

private:
    void select(QString theme_id, QString scheme_id, ThemeMode fallback);
    void switch_to(QString theme_id, QString scheme_id);
    void restyle_windows();

    ThemeDirection direction_ = ThemeDirection::Slate;
    ThemeMode mode_ = ThemeMode::Dark;
    ThemeTokens tokens_;
    QString theme_id_;
    QString scheme_id_;
    QString pending_theme_id_;
    QString pending_scheme_id_;
    std::vector<ThemeDocument> plugin_themes_;
    bool style_set_ = false;
    QString style_sheet_;
    QList<QPointer<QWidget>> styled_windows_;
    bool filter_installed_ = false;
};

}  // namespace zun_app
