#include "app/format_views/zoom/zoom_menu.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

#include "app/format_views/zoom/zoom_glyphs.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr int kRowHeight = 27;
constexpr int kGlyphSize = 14;

QFont small_mono_font() {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(10);
    return font;
}

struct Row {
    ZoomGlyph glyph;
    QString label;
    QString hint;
};

Row top_row(int row) {
    switch (row) {
    case 0:
        return {ZoomGlyph::Plus, ZoomMenu::tr("Zoom in"), QStringLiteral("Ctrl +")};
    case 1:
        return {ZoomGlyph::Minus, ZoomMenu::tr("Zoom out"), QStringLiteral("Ctrl \u2212")};
    default:
        return {ZoomGlyph::Magnifier, ZoomMenu::tr("Actual size"), QStringLiteral("Ctrl 0")};
    }
}

Row fit_row(int row) {
    if (row == 0) return {ZoomGlyph::FitWidth, ZoomMenu::tr("Fit width"), QStringLiteral("Ctrl 1")};
    return {ZoomGlyph::FitPage, ZoomMenu::tr("Whole page"), QStringLiteral("Ctrl 2")};
}

int hit(const QPoint& point, int count, QRect (*rect_of)(int)) {
    for (int i = 0; i < count; ++i)
        if (rect_of(i).contains(point)) return i;
    return -1;
}

// The glyph as a kGlyphSize pixmap centred in `band`.
void draw_glyph(QPainter& painter, ZoomGlyph glyph, const QColor& color, const QRectF& band) {
    const QPixmap pixmap = zoom_icon(glyph, color, kGlyphSize).pixmap(kGlyphSize);
    const QPointF top_left(band.x() + (band.width() - kGlyphSize) / 2.0, band.y() + (band.height() - kGlyphSize) / 2.0);
    painter.drawPixmap(QRectF(top_left, QSizeF(kGlyphSize, kGlyphSize)), pixmap, QRectF(pixmap.rect()));
}

void draw_row(QPainter& painter, const QRect& rect, const Row& row, bool hovered, bool active, const QFont& font,
              const ThemeTokens& t) {
    if (hovered) painter.fillRect(rect, t.hover);
    draw_glyph(painter, row.glyph, active ? t.accent : t.textDim, QRectF(rect.x() + 12, rect.y(), 15, rect.height()));

    painter.setFont(font);
    painter.setPen(active ? t.accent : t.text);
    const QRect label_rect(rect.x() + 36, rect.y(), rect.width() - 36 - 12, rect.height());
    painter.drawText(label_rect, Qt::AlignLeft | Qt::AlignVCenter, row.label);
    if (active) {
        const int advance = QFontMetrics(font).horizontalAdvance(row.label);
        draw_glyph(painter, ZoomGlyph::CheckMark, t.accent,
                   QRectF(label_rect.x() + advance + 8, rect.y(), 16, rect.height()));
    }
    painter.setFont(small_mono_font());
    painter.setPen(t.textFaint);
    painter.drawText(QRect(rect.x(), rect.y(), rect.width() - 12, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                     row.hint);
}

}  // namespace

ZoomMenu::ZoomMenu(QWidget* parent) : FloatingCard(parent) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFixedSize(kWidth, kHeight);
}

ZoomMenu::~ZoomMenu() = default;

QRect ZoomMenu::top_row_rect(int row) { return QRect(0, 5 + kRowHeight * row, kWidth, kRowHeight); }

QRect ZoomMenu::fit_row_rect(int row) { return QRect(0, 133 + kRowHeight * row, kWidth, kRowHeight); }

QRect ZoomMenu::preset_rect(int index) { return QRect(10 + 36 * index, 98, 33, 22); }

int ZoomMenu::nearest_preset_index() const {
    int best = 0;
    for (int i = 1; i < static_cast<int>(ZoomModel::kPresets.size()); ++i) {
        if (std::abs(ZoomModel::kPresets[i] - shown_zoom_) < std::abs(ZoomModel::kPresets[best] - shown_zoom_))
            best = i;
    }
    return best;
}

void ZoomMenu::set_state(int zoom, FitMode fit) {
    shown_zoom_ = zoom;
    shown_fit_ = fit;
    update();
}

void ZoomMenu::showEvent(QShowEvent* event) {
    hover_row_ = hover_fit_ = hover_preset_ = -1;
    install_dismiss_filter();
    QWidget::showEvent(event);
}

void ZoomMenu::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0.5, 0.5, width() - 1, height() - 1);
    painter.setPen(QPen(t.border, 1));
    painter.setBrush(t.panel);
    paint_face(painter, frame, t.panel, t.radius);

    for (int i = 0; i < 3; ++i) draw_row(painter, top_row_rect(i), top_row(i), hover_row_ == i, false, font(), t);

    const auto divider = [&](int y) {
        painter.setPen(QPen(t.border, 1));
        painter.drawLine(QPointF(1, y + 0.5), QPointF(kWidth - 1, y + 0.5));
    };
    divider(div1_y());

    const QFont mono = small_mono_font();
    painter.setFont(mono);
    const int nearest = nearest_preset_index();
    for (int i = 0; i < static_cast<int>(ZoomModel::kPresets.size()); ++i) {
        const QRect rect = preset_rect(i);
        const bool marked = i == nearest || i == hover_preset_;
        if (marked) {
            painter.setPen(i == nearest ? QPen(t.border, 1) : Qt::NoPen);
            painter.setBrush(t.hover);
            painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        painter.setPen(marked ? t.text : t.textDim);
        painter.drawText(rect, Qt::AlignCenter, QString::number(ZoomModel::kPresets[i]));
    }
    divider(div2_y());

    for (int i = 0; i < 2; ++i) {
        const bool active = shown_fit_ == (i == 0 ? FitMode::Width : FitMode::Page);
        draw_row(painter, fit_row_rect(i), fit_row(i), hover_fit_ == i, active, font(), t);
    }
    divider(div3_y());

    painter.setFont(mono);
    painter.setPen(t.textFaint);
    painter.drawText(QRect(12, footer_top(), 214, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Ctrl + wheel — smooth zoom · 50–400%"));
}

void ZoomMenu::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int row = hit(point, 3, &ZoomMenu::top_row_rect);
    const int fit = hit(point, 2, &ZoomMenu::fit_row_rect);
    const int preset = hit(point, static_cast<int>(ZoomModel::kPresets.size()), &ZoomMenu::preset_rect);
    setCursor(row >= 0 || fit >= 0 || preset >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row != hover_row_ || fit != hover_fit_ || preset != hover_preset_) {
        hover_row_ = row;
        hover_fit_ = fit;
        hover_preset_ = preset;
        update();
    }
}

void ZoomMenu::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (const int row = hit(point, 3, &ZoomMenu::top_row_rect); row >= 0) {
        if (row == 0) emit stepUp();
        else if (row == 1) emit stepDown();
        else emit actualSize();
    } else if (const int preset = hit(point, static_cast<int>(ZoomModel::kPresets.size()), &ZoomMenu::preset_rect);
               preset >= 0) {
        emit presetChosen(ZoomModel::kPresets[preset]);
    } else if (const int fit = hit(point, 2, &ZoomMenu::fit_row_rect); fit >= 0) {
        emit fitChosen(fit == 0 ? FitMode::Width : FitMode::Page);
    } else {
        QWidget::mousePressEvent(event);
        return;
    }
    dismiss();
}

}  // namespace zun_app
