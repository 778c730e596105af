#include "app/settings_themes/themes/theme_tokens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "app/settings_themes/themes/css_color.h"

namespace zun_app {

namespace {

using T = ThemeTokens;

constexpr TokenColorField kRequired[] = {
    {"bg", &T::bg},
    {"chrome", &T::chrome},
    {"chrome2", &T::chrome2},
    {"panel", &T::panel},
    {"elevated", &T::elevated},
    {"overlay", &T::overlay},
    {"border", &T::border},
    {"borderStrong", &T::borderStrong},
    {"text", &T::text},
    {"textDim", &T::textDim},
    {"textFaint", &T::textFaint},
    {"accent", &T::accent},
    {"accentText", &T::accentText},
    {"accentDim", &T::accentDim},
    {"gutter", &T::gutter},
    {"activeLine", &T::activeLine},
    {"sel", &T::sel},
    {"match", &T::match},
    {"matchActive", &T::matchActive},
    {"add", &T::add},
    {"addBg", &T::addBg},
    {"del", &T::del},
    {"delBg", &T::delBg},
    {"warn", &T::warn},
    {"scroll", &T::scroll},
};
static_assert(std::size(kRequired) == 25);

constexpr TokenColorField kOptional[] = {
    {"hover", &T::hover},
    {"scrim", &T::scrim},
    {"diffPillUnstaged", &T::diffPillUnstaged},
    {"diffFiller", &T::diffFiller},
    {"placeholderStripe", &T::placeholderStripe},
    {"placeholderStripeAlt", &T::placeholderStripeAlt},
    {"shadowDialog", &T::shadowDialog},
    {"danger", &T::danger},
    {"projectMark", &T::projectMark},
    {"sheet", &T::sheet},
    {"sheetInk", &T::sheetInk},
    {"sheetInkDim", &T::sheetInkDim},
    {"sheetCanvas", &T::sheetCanvas},
};
static_assert(std::size(kOptional) == 13);

constexpr FileDotField kFileDots[] = {
    {"csv", &FileDots::csv}, {"cpp", &FileDots::cpp}, {"h", &FileDots::h},       {"md", &FileDots::md},
    {"log", &FileDots::log}, {"txt", &FileDots::txt}, {"fb2", &FileDots::fb2},   {"epub", &FileDots::epub},
    {"pdf", &FileDots::pdf}, {"rtf", &FileDots::rtf},
};
static_assert(std::size(kFileDots) == 10);

const char kMissingColor[] = "ui-theme JSON has a missing or malformed color";
const char kMalformedOptional[] = "ui-theme JSON has a malformed optional color";
const char kSynNotObject[] = "ui-theme JSON: syn must be an object";

bool fail(QString* error, const char* message) {
    if (error) *error = QString::fromLatin1(message);
    return false;
}

QColor hex(const char* text) { return QColor::fromString(QLatin1String(text)); }

void set_if_invalid(QColor* target, const QColor& value) {
    if (!target->isValid()) *target = value;
}

}  // namespace

std::span<const TokenColorField> required_color_fields() { return kRequired; }
std::span<const TokenColorField> optional_color_fields() { return kOptional; }
std::span<const FileDotField> file_dot_fields() { return kFileDots; }

QColor color_of(const QJsonObject& object, const QString& key, bool* ok) {
    const QColor color = parse_css_color(object.value(key).toString());
    if (!color.isValid() && ok) *ok = false;
    return color;
}

bool optional_color(const QJsonObject& object, const QString& key, QColor* target) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) return true;
    *target = parse_css_color(value.toString());
    return target->isValid();
}

bool parse_scheme_colors(const QJsonObject& block, ThemeMode mode, ThemeTokens* tokens, QString* error) {
    // All 25 are read even after a failure; the message names none of them.
    bool ok = true;
    for (const TokenColorField& field : kRequired)
        tokens->*field.member = color_of(block, QLatin1String(field.key), &ok);
    if (!ok) return fail(error, kMissingColor);

    if (block.contains(QLatin1String("rainbow"))) {
        const QJsonArray rainbow = block.value(QLatin1String("rainbow")).toArray();
        if (rainbow.size() != int(tokens->rainbow.size())) return fail(error, kMalformedOptional);
        for (int i = 0; i < rainbow.size(); ++i) {
            tokens->rainbow[size_t(i)] = parse_css_color(rainbow.at(i).toString());
            if (!tokens->rainbow[size_t(i)].isValid()) return fail(error, kMalformedOptional);
        }
    }

    // A "fileDots" that is not an object counts as an empty one.
    const QJsonObject dots = block.value(QLatin1String("fileDots")).toObject();
    for (const FileDotField& field : kFileDots)
        if (!optional_color(dots, QLatin1String(field.key), &(tokens->fileDots.*field.member)))
            return fail(error, kMalformedOptional);

    for (const TokenColorField& field : kOptional)
        if (!optional_color(block, QLatin1String(field.key), &(tokens->*field.member)))
            return fail(error, kMalformedOptional);

    if (block.contains(QLatin1String("syn"))) {
        const QJsonValue syn = block.value(QLatin1String("syn"));
        if (!syn.isObject()) return fail(error, kSynNotObject);
        tokens->syn = QJsonDocument(syn.toObject()).toJson(QJsonDocument::Compact);
    }

    fill_token_defaults(tokens, mode);
    return true;
}

void fill_token_defaults(ThemeTokens* t, ThemeMode mode) {
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    auto with_alpha = [](QColor color, int alpha) {
        color.setAlpha(alpha);
        return color;
    };
    if (mode == ThemeMode::Light) {
        set_if_invalid(&t->hover, with_alpha(black, 11));
        set_if_invalid(&t->scrim, QColor(20, 24, 32, 36));
        set_if_invalid(&t->diffPillUnstaged, with_alpha(black, 10));
        set_if_invalid(&t->diffFiller, with_alpha(black, 5));
        set_if_invalid(&t->placeholderStripe, with_alpha(black, 11));
        set_if_invalid(&t->placeholderStripeAlt, with_alpha(black, 5));
        set_if_invalid(&t->shadowDialog, with_alpha(black, 56));
        set_if_invalid(&t->danger, QColor(179, 66, 58));
        set_if_invalid(&t->projectMark, t->accent);
        set_if_invalid(&t->sheet, hex("#fffdfa"));
        set_if_invalid(&t->sheetInk, hex("#2a2620"));
        set_if_invalid(&t->sheetInkDim, hex("#6b6358"));
        set_if_invalid(&t->sheetCanvas, hex("#e7e6ea"));
    } else {
        set_if_invalid(&t->hover, with_alpha(white, 14));
        set_if_invalid(&t->scrim, with_alpha(black, 71));
        set_if_invalid(&t->diffPillUnstaged, with_alpha(white, 13));
        set_if_invalid(&t->diffFiller, with_alpha(white, 4));
        set_if_invalid(&t->placeholderStripe, with_alpha(white, 13));
        set_if_invalid(&t->placeholderStripeAlt, with_alpha(white, 5));
        set_if_invalid(&t->shadowDialog, with_alpha(black, 150));
        set_if_invalid(&t->danger, QColor(224, 119, 119));
        set_if_invalid(&t->projectMark, t->accent);
        set_if_invalid(&t->sheet, t->elevated);
        set_if_invalid(&t->sheetInk, hex("#cdd2da"));
        set_if_invalid(&t->sheetInkDim, t->textDim);
        set_if_invalid(&t->sheetCanvas, t->bg);
    }
    if (!t->rainbow[0].isValid()) t->rainbow = rainbow_palette(mode != ThemeMode::Light);
}

std::array<QColor, 7> rainbow_palette(bool dark) {
    if (dark)
        return {hex("#d9a55b"), hex("#6fb3e0"), hex("#cf8bd0"), hex("#82c489"),
                hex("#e58a8a"), hex("#9aa7e8"), hex("#5fc9c0")};
    return {hex("#9a6b1f"), hex("#1f6fb0"), hex("#a23ba0"), hex("#2f8a3f"),
            hex("#b03a3a"), hex("#3f4fb0"), hex("#0f8a80")};
}

void copy_metrics(const ThemeTokens& from, ThemeTokens* to) {
    to->rowH = from.rowH;
    to->fontSize = from.fontSize;
    to->uiFont = from.uiFont;
    to->tabH = from.tabH;
    to->radius = from.radius;
    to->railW = from.railW;
    to->railIcon = from.railIcon;
    to->statusH = from.statusH;
    to->density = from.density;
    to->mono = from.mono;
    to->chromeKind = from.chromeKind;
}

}  // namespace zun_app
