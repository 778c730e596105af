#include "app/settings_themes/themes/ui_theme_document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "app/settings_themes/themes/css_color.h"

namespace zun_app {

namespace {

struct IntMetric {
    const char* key;
    int ThemeTokens::*member;
};
constexpr IntMetric kIntMetrics[] = {
    {"rowH", &ThemeTokens::rowH},       {"uiFont", &ThemeTokens::uiFont},     {"tabH", &ThemeTokens::tabH},
    {"radius", &ThemeTokens::radius},   {"railW", &ThemeTokens::railW},       {"railIcon", &ThemeTokens::railIcon},
    {"statusH", &ThemeTokens::statusH},
};

struct TextMetric {
    const char* key;
    QString ThemeTokens::*member;
};
constexpr TextMetric kTextMetrics[] = {
    {"density", &ThemeTokens::density},
    {"mono", &ThemeTokens::mono},
    {"chromeKind", &ThemeTokens::chromeKind},
};

// The Slate colours, dark then light, in the order of required_color_fields().
struct SlateColor {
    const char* dark;
    const char* light;
};
constexpr SlateColor kSlateColors[] = {
    {"#1b1e24", "#ffffff"},                                  // bg
    {"#16181d", "#edeff2"},                                  // chrome
    {"#1f232a", "#f5f6f8"},                                  // chrome2
    {"#191c22", "#f5f6f8"},                                  // panel
    {"#242831", "#ffffff"},                                  // elevated
    {"#23272f", "#ffffff"},                                  // overlay
    {"rgba(255,255,255,0.07)", "rgba(20,24,32,0.10)"},       // border
    {"rgba(255,255,255,0.13)", "rgba(20,24,32,0.18)"},       // borderStrong
    {"#cbd1da", "#2b303a"},                                  // text
    {"#888f9b", "#6b7280"},                                  // textDim
    {"#596067", "#9aa1ab"},                                  // textFaint
    {"#4c8dff", "#2f6fe0"},                                  // accent
    {"#ffffff", "#ffffff"},                                  // accentText
    {"rgba(76,141,255,0.16)", "rgba(47,111,224,0.11)"},      // accentDim
    {"#4d5462", "#a9b0bb"},                                  // gutter
    {"rgba(255,255,255,0.035)", "rgba(20,24,32,0.04)"},      // activeLine
    {"rgba(76,141,255,0.24)", "rgba(47,111,224,0.16)"},      // sel
    {"rgba(231,178,84,0.28)", "rgba(217,154,40,0.30)"},      // match
    {"rgba(231,178,84,0.55)", "rgba(217,154,40,0.6)"},       // matchActive
    {"#3fb950", "#1a7f37"},                                  // add
    {"rgba(63,185,80,0.14)", "rgba(26,127,55,0.10)"},        // addBg
    {"#f0626a", "#cf222e"},                                  // del
    {"rgba(240,98,106,0.13)", "rgba(207,34,46,0.08)"},       // delBg
    {"#e3a83c", "#9a6700"},                                  // warn
    {"rgba(255,255,255,0.13)", "rgba(20,24,32,0.18)"},       // scroll
};
static_assert(std::size(kSlateColors) == 25);

bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

std::optional<ThemeTokens> parse_theme_tokens(const QByteArray& document, ThemeMode mode, QString* error) {
    QJsonParseError parse_error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parse_error);
    if (!json.isObject()) {
        // Valid JSON of another kind has no parser error to quote.
        if (parse_error.error == QJsonParseError::NoError)
            fail(error, QStringLiteral("ui-theme JSON root is not an object"));
        else
            fail(error, QStringLiteral("ui-theme JSON parse error: %1").arg(parse_error.errorString()));
        return std::nullopt;
    }
    const QJsonObject root = json.object();
    const QJsonObject block =
        root.value(mode == ThemeMode::Light ? QLatin1String("light") : QLatin1String("dark")).toObject();
    if (block.isEmpty()) {
        fail(error, QStringLiteral("ui-theme JSON missing dark/light color block"));
        return std::nullopt;
    }

    ThemeTokens tokens;
    if (!parse_scheme_colors(block, mode, &tokens, error)) return std::nullopt;

    // A metric that is not a number of its kind keeps the default.
    for (const IntMetric& metric : kIntMetrics)
        tokens.*metric.member = root.value(QLatin1String(metric.key)).toInt(tokens.*metric.member);
    tokens.fontSize = root.value(QLatin1String("fontSize")).toDouble(tokens.fontSize);
    for (const TextMetric& metric : kTextMetrics)
        tokens.*metric.member = root.value(QLatin1String(metric.key)).toString();
    return tokens;
}

ThemeTokens builtin_slate(ThemeMode mode) {
    ThemeTokens tokens;
    tokens.chromeKind = QStringLiteral("mac");
    tokens.mono = QStringLiteral("JetBrains Mono, ui-monospace, monospace");
    tokens.density = QStringLiteral("comfortable");
    const auto fields = required_color_fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const char* text = mode == ThemeMode::Light ? kSlateColors[i].light : kSlateColors[i].dark;
        tokens.*fields[i].member = parse_css_color(QLatin1String(text));
    }
    fill_token_defaults(&tokens, mode);
    return tokens;
}

}  // namespace zun_app
