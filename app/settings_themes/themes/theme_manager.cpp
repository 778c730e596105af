#include "app/settings_themes/themes/theme_manager.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <tuple>
#include <utility>

#include "app/settings_themes/themes/palette_stylesheet.h"
#include "app/settings_themes/settings/settings_sync.h"
#include "app/settings_themes/themes/ui_theme_document.h"
#include "app/settings_themes/themes/syntax_theme.h"
#include "app/settings_themes/themes/themed_style.h"

namespace zun_app {

namespace {

const QString kSlate = QStringLiteral("slate");
const QString kGraphite = QStringLiteral("graphite");
const QString kDark = QStringLiteral("dark");
const QString kLight = QStringLiteral("light");

const ThemeScheme* scheme_of(const ThemeDocument& document, const QString& scheme_id) {
    for (const ThemeScheme& scheme : document.schemes)
        if (scheme.id == scheme_id) return &scheme;
    return nullptr;
}

const ThemeScheme* first_of_kind(const ThemeDocument& document, ThemeMode kind) {
    for (const ThemeScheme& scheme : document.schemes)
        if (scheme.kind == kind) return &scheme;
    return nullptr;
}

bool syntax_themes_complete(const ThemeDocument& document) {
    return std::all_of(document.schemes.cbegin(), document.schemes.cend(), [](const ThemeScheme& scheme) {
        return scheme.tokens.syn.isEmpty() || SyntaxTheme::is_complete_theme_json(scheme.tokens.syn);
    });
}

}  // namespace

QString plugin_theme_caption(const std::vector<ThemeInfo>& themes) {
    QString caption;
    for (const ThemeInfo& theme : themes)
        if (!theme.builtin && !theme.description.isEmpty())
            caption += QStringLiteral(" · %1 — %2").arg(theme.name, theme.description);
    return caption;
}

ThemeManager& ThemeManager::instance() {
    static ThemeManager manager;
    return manager;
}

ThemeManager::ThemeManager()
    : tokens_(builtin_slate(ThemeMode::Dark)), theme_id_(kSlate), scheme_id_(kDark) {}

const ThemeDocument* ThemeManager::plugin_theme(const QString& theme_id) const {
    for (const ThemeDocument& document : plugin_themes_)
        if (document.id == theme_id) return &document;
    return nullptr;
}

void ThemeManager::select(QString theme_id, QString scheme_id, ThemeMode fallback) {
    if (const ThemeDocument* document = plugin_theme(theme_id)) {
        const ThemeScheme* scheme = scheme_of(*document, scheme_id);
        if (!scheme) scheme = first_of_kind(*document, fallback);
        if (!scheme) scheme = &document->schemes.front();  // accepted themes have schemes
        theme_id_ = document->id;
        direction_ = document->base;
        scheme_id_ = scheme->id;
        mode_ = scheme->kind;
        return;
    }
    direction_ = theme_id == kGraphite ? ThemeDirection::Graphite : ThemeDirection::Slate;
    if (scheme_id == kDark)
        mode_ = ThemeMode::Dark;
    else if (scheme_id == kLight)
        mode_ = ThemeMode::Light;
    else
        mode_ = fallback;
    theme_id_ = direction_ == ThemeDirection::Graphite ? kGraphite : kSlate;
    scheme_id_ = mode_ == ThemeMode::Light ? kLight : kDark;
}

void ThemeManager::reloadTokens() {
    const QString path = QLatin1String(direction_ == ThemeDirection::Graphite ? kGraphiteThemeResource
                                                                                : kSlateThemeResource);
    ThemeTokens base;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("ui-theme resource missing: %s", qUtf8Printable(path));
        base = builtin_slate(mode_);
    } else {
        QString error;
        std::optional<ThemeTokens> parsed = parse_theme_tokens(file.readAll(), mode_, &error);
        if (parsed) {
            base = std::move(*parsed);
        } else {
            qWarning("ui-theme parse failed: %s", qUtf8Printable(error));
            base = builtin_slate(mode_);
        }
    }
    tokens_ = base;

    // A plug-in scheme brings the colours and syntax theme, its base the metrics.
    if (const ThemeDocument* document = plugin_theme(theme_id_)) {
        if (const ThemeScheme* scheme = scheme_of(*document, scheme_id_)) {
            tokens_ = scheme->tokens;
            copy_metrics(base, &tokens_);
        }
    }
}

void ThemeManager::apply() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!style_set_) {
        style_set_ = true;
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(new ThemedStyle(fusion));
    }
    QApplication::setPalette(build_palette(tokens_));
    restyle_windows();

    bool syntax_set = false;
    if (!tokens_.syn.isEmpty()) {
        if (std::optional<SyntaxTheme::Theme> theme = SyntaxTheme::Theme::from_json(tokens_.syn)) {
            SyntaxTheme::set_active(std::move(*theme));
            syntax_set = true;
        }
    }
    if (!syntax_set)
        SyntaxTheme::load_active(mode_ == ThemeMode::Light ? QStringLiteral(":/themes/light.json")
                                                           : QStringLiteral(":/themes/dark.json"));
    emit themeChanged();
}

void ThemeManager::restyle_windows() {
    style_sheet_ = build_stylesheet(tokens_);
    if (!filter_installed_) {
        QCoreApplication::instance()->installEventFilter(this);
        filter_installed_ = true;
    }
    // A window that sets a style sheet of its own is never taken over.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (!widget->parent() && widget->styleSheet().isEmpty()) styled_windows_.append(widget);

    QList<QPointer<QWidget>> kept;
    for (const QPointer<QWidget>& entry : std::as_const(styled_windows_)) {
        QWidget* widget = entry.data();
        if (!widget || kept.contains(widget)) continue;
        if (widget->parent()) {
            widget->setStyleSheet(QString());
            continue;
        }
        widget->setStyleSheet(style_sheet_);
        kept.append(widget);
    }
    styled_windows_ = kept;
}

bool ThemeManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->parent() && widget->styleSheet().isEmpty() && !style_sheet_.isEmpty()) {
            styled_windows_.append(widget);
            widget->setStyleSheet(style_sheet_);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ThemeManager::switch_to(QString theme_id, QString scheme_id) {
    select(std::move(theme_id), std::move(scheme_id), mode_);
    // An explicit choice cancels a pending restore.
    pending_theme_id_.clear();
    pending_scheme_id_.clear();
    reloadTokens();
    apply();
    persist();
}

void ThemeManager::persist() const {
    QSettings settings;
    settings.setValue(QLatin1String(kDirectionKey), theme_id_);
    settings.setValue(QLatin1String(kModeKey), scheme_id_);
    flush_settings(settings, QStringLiteral("the theme choice"));
}

void ThemeManager::initFromSettings() {
    QString stored_theme;
    QString stored_scheme;
    {
        QSettings settings;
        stored_theme = settings.value(QLatin1String(kDirectionKey), kSlate).toString();
        stored_scheme = settings.value(QLatin1String(kModeKey), kDark).toString();
    }
    select(stored_theme, stored_scheme, ThemeMode::Dark);
    pending_theme_id_.clear();
    pending_scheme_id_.clear();
    if (theme_id_ != stored_theme) {
        pending_theme_id_ = stored_theme;
        pending_scheme_id_ = stored_scheme;
    }
    reloadTokens();
    apply();
}

void ThemeManager::setTheme(const QString& theme_id) {
    if (theme_id == theme_id_) return;
    if (theme_id != kSlate && theme_id != kGraphite && !plugin_theme(theme_id)) return;
    switch_to(theme_id, scheme_id_);
}

void ThemeManager::setScheme(const QString& scheme_id) {
    if (scheme_id == scheme_id_) return;
    if (const ThemeDocument* document = plugin_theme(theme_id_)) {
        if (!scheme_of(*document, scheme_id)) return;
    } else if (scheme_id != kDark && scheme_id != kLight) {
        return;
    }
    switch_to(theme_id_, scheme_id);
}

void ThemeManager::setDirection(ThemeDirection direction) {
    setTheme(direction == ThemeDirection::Graphite ? kGraphite : kSlate);
}

void ThemeManager::setMode(ThemeMode mode) {
    if (mode == mode_) return;
    if (const ThemeDocument* document = plugin_theme(theme_id_)) {
        if (const ThemeScheme* scheme = first_of_kind(*document, mode)) setScheme(scheme->id);
        return;
    }
    setScheme(mode == ThemeMode::Light ? kLight : kDark);
}

void ThemeManager::setPluginThemes(std::vector<ThemeDocument> documents) {
    const bool was_builtin = plugin_theme(theme_id_) == nullptr;
    plugin_themes_.clear();
    for (ThemeDocument& document : documents) {
        const bool accepted = document.id != kSlate && document.id != kGraphite && !plugin_theme(document.id) &&
                              !document.schemes.empty() && syntax_themes_complete(document);
        if (!accepted) {
            qWarning("theme '%s' skipped: its id is reserved or already taken, it has no schemes, or its syntax "
                     "theme does not define all 16 classes",
                     qUtf8Printable(document.id));
            continue;
        }
        plugin_themes_.push_back(std::move(document));
    }

    const QString pending_theme = std::exchange(pending_theme_id_, QString());
    const QString pending_scheme = std::exchange(pending_scheme_id_, QString());
    if (!pending_theme.isEmpty() && plugin_theme(pending_theme)) {
        // The restored choice is the stored one: nothing to write.
        select(pending_theme, pending_scheme, mode_);
        reloadTokens();
        apply();
    } else if (!was_builtin) {
        const auto before = std::make_tuple(theme_id_, scheme_id_, direction_, mode_);
        if (plugin_theme(theme_id_))
            select(theme_id_, scheme_id_, mode_);
        else
            select(kSlate, QString(), mode_);
        if (std::make_tuple(theme_id_, scheme_id_, direction_, mode_) != before) {
            reloadTokens();
            apply();
            persist();
        }
    }
    emit themesChanged();
}

std::vector<ThemeInfo> ThemeManager::themes(const QString& language) const {
    std::vector<ThemeInfo> rows;
    const std::vector<ThemeSchemeInfo> builtin_schemes = {{kLight, QString(), ThemeMode::Light},
                                                          {kDark, QString(), ThemeMode::Dark}};
    rows.push_back({kSlate, QStringLiteral("Slate"), QString(), true, builtin_schemes});
    rows.push_back({kGraphite, QStringLiteral("Graphite"), QString(), true, builtin_schemes});
    for (const ThemeDocument& document : plugin_themes_) {
        ThemeInfo row{document.id, document.name.in(language), document.description.in(language), false, {}};
        for (const ThemeScheme& scheme : document.schemes)
            row.schemes.push_back({scheme.id, scheme.name.in(language), scheme.kind});
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zun_app
