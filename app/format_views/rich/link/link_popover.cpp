#include "app/format_views/rich/link/link_popover.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "app/format_views/rich/glyphs/link_glyphs.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr int kRowHeight = 27;
constexpr int kGlyphSize = 14;

struct Row {
    LinkGlyph glyph;
    QString label;
    QString hint;
    QColor glyph_color;
    QColor label_color;
};

void draw_row(QPainter& painter, const QRect& rect, const Row& row, bool hovered, const QFont& font,
              const ThemeTokens& t) {
    if (hovered) painter.fillRect(rect, t.hover);
    const QPixmap glyph = link_icon(row.glyph, row.glyph_color, kGlyphSize).pixmap(kGlyphSize);
    const QRectF target(rect.left() + 12, rect.top() + 1 + (rect.height() - kGlyphSize) / 2.0, kGlyphSize, kGlyphSize);
    painter.drawPixmap(target, glyph, QRectF(glyph.rect()));

    painter.setFont(font);
    painter.setPen(row.label_color);
    const QRect label(rect.left() + 36, rect.top(), rect.right() - 12 - (rect.left() + 36), rect.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, row.label);
    if (row.hint.isEmpty()) return;
    painter.setFont(LinkPopover::mono_font(10));
    painter.setPen(t.textFaint);
    painter.drawText(QRect(rect.left(), rect.top(), rect.right() - 12 - rect.left(), rect.height()),
                     Qt::AlignRight | Qt::AlignVCenter, row.hint);
}

}  // namespace

LinkPopover::LinkPopover(QWidget* parent) : FloatingCard(parent) {
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);
    address_ = new QLineEdit(this);
    address_->setGeometry(10, 8, 244, 28);
    address_->setFont(mono_font(11));
    address_->setClearButtonEnabled(false);
    leading_ = address_->addAction(QIcon(), QLineEdit::LeadingPosition);
    connect(address_, &QLineEdit::returnPressed, this, [this] {
        emit urlEntered(current_url());
        dismiss();
    });
    apply_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &LinkPopover::apply_theme);
}

LinkPopover::~LinkPopover() = default;

void LinkPopover::set_url(const QString& url) { address_->setText(url); }

QString LinkPopover::current_url() const { return address_->text().trimmed(); }

QRect LinkPopover::action_rect(int row) { return QRect(0, rows_top() + kRowHeight * row, kWidth, kRowHeight); }

QRect LinkPopover::break_rect() { return QRect(0, break_top(), kWidth, kRowHeight); }

QFont LinkPopover::mono_font(int pixel_size) {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setPixelSize(pixel_size);
    return font;
}

void LinkPopover::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    address_->setStyleSheet(
        QStringLiteral("QLineEdit { border:1px solid %1; border-radius:%2px; background:%3; color:%4; padding:2px 6px; }")
            .arg(t.accent.name(QColor::HexRgb), QString::number(t.radius - 1), css_rgba(t.accentDim),
                 t.text.name(QColor::HexRgb)));
    leading_->setIcon(link_icon(LinkGlyph::Link, t.accent, 14));
    update();
}

void LinkPopover::showEvent(QShowEvent* event) {
    hovered_row_ = -1;
    install_dismiss_filter();
    QWidget::showEvent(event);
    raise();
    activateWindow();
    address_->setFocus(Qt::PopupFocusReason);
    address_->selectAll();
}

int LinkPopover::row_at(const QPoint& point) {
    if (action_rect(0).contains(point)) return 0;
    if (action_rect(1).contains(point)) return 1;
    if (break_rect().contains(point)) return 2;
    return -1;
}

void LinkPopover::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0.5, 0.5, width() - 1, height() - 1);
    painter.setPen(QPen(t.border, 1));
    painter.setBrush(t.panel);
    paint_face(painter, frame, t.panel, t.radius);

    draw_row(painter, action_rect(0), {LinkGlyph::OpenExternal, tr("Open in browser"), {}, t.textDim, t.text},
             hovered_row_ == 0, font(), t);
    draw_row(painter, action_rect(1), {LinkGlyph::Copy, tr("Copy address"), {}, t.textDim, t.text}, hovered_row_ == 1,
             font(), t);
    painter.setPen(QPen(t.border, 1));
    painter.drawLine(QPointF(1, div_y() + 0.5), QPointF(kWidth - 1, div_y() + 0.5));
    draw_row(painter, break_rect(),
             {LinkGlyph::BreakLink, tr("Break link"), QStringLiteral("Ctrl \u21e7 K"), t.danger, t.danger},
             hovered_row_ == 2, font(), t);
}

void LinkPopover::mouseMoveEvent(QMouseEvent* event) {
    const int row = row_at(event->position().toPoint());
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row != hovered_row_) {
        hovered_row_ = row;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void LinkPopover::mousePressEvent(QMouseEvent* event) {
    switch (row_at(event->position().toPoint())) {
    case 0:
        emit openRequested(current_url());
        break;
    case 1:
        emit copyRequested(current_url());
        break;
    case 2:
        emit breakRequested();
        break;
    default:
        QWidget::mousePressEvent(event);
        return;
    }
    dismiss();
}

}  // namespace zun_app
