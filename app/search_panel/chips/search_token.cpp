#include "app/search_panel/chips/search_token.h"

#include <QPainter>
#include <QStyle>

#include "app/settings_themes/widgets/find_glyphs.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"

namespace zun_app {

namespace {

constexpr int kChipHeight = 20;
constexpr int kGlyphSize = 11;
// The glyph's left edge, from the chip's right edge.
constexpr int kGlyphRight = 14;

QString object_name_of(TokenKind kind) {
    switch (kind) {
        case TokenKind::Scope: return QStringLiteral("scopeToken");
        case TokenKind::Lock: return QStringLiteral("lockToken");
        case TokenKind::Set: return QStringLiteral("setToken");
        case TokenKind::Pattern: return QStringLiteral("patternToken");
        case TokenKind::Add: return QStringLiteral("addToken");
    }
    return {};
}

}  // namespace

SearchToken::SearchToken(TokenKind kind, QWidget* parent) : QToolButton(parent), kind_(kind) {
    setObjectName(object_name_of(kind));
    setFixedHeight(kChipHeight);
    setIconSize(QSize(kGlyphSize, kGlyphSize));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty("hasMenu", false);
    setProperty("warn", false);
}

void SearchToken::set_label(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(shown);
}

QString SearchToken::label() const {
    QString plain = text();
    plain.replace(QLatin1String("&&"), QLatin1String("&"));
    return plain;
}

void SearchToken::set_has_menu(bool has_menu) {
    has_menu_ = has_menu;
    setProperty("hasMenu", has_menu);
    setPopupMode(has_menu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    repolish();
}

void SearchToken::set_warn(bool warn) {
    setProperty("warn", warn);
    repolish();
}

void SearchToken::set_chevron_color(const QColor& color) {
    chevron_ = find_icon(FindGlyph::Chevron, color, kGlyphSize);
    update();
}

void SearchToken::set_cross_color(const QColor& color) {
    cross_ = find_icon(FindGlyph::Cross, color, kGlyphSize);
    update();
}

void SearchToken::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    const QIcon* glyph = nullptr;
    if (!cross_.isNull() && (kind_ == TokenKind::Set || kind_ == TokenKind::Pattern)) {
        glyph = &cross_;
    } else if (has_menu_ && !chevron_.isNull()) {
        glyph = &chevron_;
    }
    if (glyph == nullptr) return;
    QPainter painter(this);
    const QRect square(width() - kGlyphRight, (height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize);
    glyph->paint(&painter, square, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

void SearchToken::repolish() {
    style()->unpolish(this);
    style()->polish(this);
    updateGeometry();
    update();
}

QString token_qss(const ThemeTokens& tokens) {
    static const QString kTemplate = QStringLiteral(
        "QToolButton#scopeToken, QToolButton#lockToken, QToolButton#setToken, QToolButton#patternToken, "
        "QToolButton#addToken { border-radius:4px; font-size:11px; padding:0 6px; }"
        "QToolButton#scopeToken { background:%1; color:%2; border:1px solid %3; }"
        "QToolButton#lockToken { background:transparent; color:%4; border:1px solid %5; }"
        "QToolButton#lockToken[warn=\"true\"] { color:%6; border-color:%6; }"
        "QToolButton#scopeToken[hasMenu=\"true\"], QToolButton#lockToken[hasMenu=\"true\"], "
        "QToolButton#setToken, QToolButton#patternToken { padding-right:%7px; }"
        "QToolButton#scopeToken::menu-indicator, QToolButton#lockToken::menu-indicator { image:none; width:0px; }"
        "QToolButton#scopeToken:hover, QToolButton#lockToken:hover, QToolButton#patternToken:hover "
        "{ border-color:%8; }"
        "QToolButton#setToken { background:%9; color:%8; border:none; }"
        "QToolButton#patternToken { background:transparent; color:%4; border:1px solid %5; font-family:%10; }"
        "QToolButton#addToken { background:transparent; color:%11; border:1px dashed %3; }"
        "QToolButton#addToken:hover { color:%4; }"
        "QLineEdit#filterEdit { background:%12; color:%2; border:1px solid %8; border-radius:4px; "
        "font-family:%10; font-size:11px; padding:0 6px; }");
    // One pass over the template, so that no value is read as a placeholder.
    return kTemplate.arg(tokens.chrome2.name(), tokens.text.name(), css_rgba(tokens.borderStrong),
                         tokens.textDim.name(), css_rgba(tokens.border), tokens.warn.name(),
                         QString::number(SearchToken::kGlyphInset), tokens.accent.name(), css_rgba(tokens.accentDim),
                         css_font_families(tokens.mono), tokens.textFaint.name(), tokens.bg.name());
}

}  // namespace zun_app
