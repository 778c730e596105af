#include "app/settings_themes/widgets/big_file_banner.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {
namespace {

constexpr int kTextLeft = 40;
constexpr int kCloseSide = 14;
constexpr qreal kStroke = 1.4;

QPoint rounded(const QPointF& point) {
    return QPoint(static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y())));
}

// `text` cut after its last whole word that fits `width` with an ellipsis;
// cut anywhere only when not even the first word fits.
QString elide_whole_words(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString ellipsis = QStringLiteral("…");
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype best = -1;
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        const QString head = text.left(at).trimmed();
        if (metrics.horizontalAdvance(head + ellipsis) > width) break;
        best = at;
    }
    if (best < 0) return metrics.elidedText(text, Qt::ElideRight, width);
    QString head = text.left(best).trimmed();
    // A word ends before trailing punctuation such as "—" or ",".
    while (!head.isEmpty() && !head.back().isLetterOrNumber() && !head.back().isMark()) head.chop(1);
    return head + ellipsis;
}

}  // namespace

BigFileBanner::BigFileBanner(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { update(); });
    hide();
}

BigFileBanner::~BigFileBanner() = default;

QFont BigFileBanner::text_font() const {
    QFont font = this->font();
    font.setPixelSize(12);
    return font;
}

void BigFileBanner::setInfo(const QString& name, const QString& size, const QString& mode,
                            const QStringList& paused) {
    const QString features = paused.isEmpty() ? tr("some features") : paused.join(QStringLiteral(", "));
    // One pass, so a "%" sequence in the name or a feature stays as it is.
    message_ = tr("%1 is %2 — opened in %3 mode via mmap. %4 are paused for responsiveness.")
                   .arg(name, size, mode, features);
    setToolTip(tr("Large files are memory-mapped and some expensive features are paused to keep editing "
                  "responsive. They resume automatically for smaller files."));
    show();
    updateGeometry();
    update();
}

void BigFileBanner::clear() {
    message_.clear();
    hide();
}

void BigFileBanner::dismiss() {
    hide();
    emit dismissedByUser();
}

QSize BigFileBanner::sizeHint() const { return QSize(0, QFontMetrics(text_font()).height() + 16); }

QRect BigFileBanner::close_rect() const {
    const int c = (height() - kCloseSide) / 2;
    return QRect(width() - 28, c, kCloseSide, kCloseSide);
}

QRect BigFileBanner::link_rect() const {
    const int w = width();
    const int link = QFontMetrics(text_font()).horizontalAdvance(tr("Learn more"));
    const int x1 = std::max(kTextLeft, w - 38 - link);
    if (x1 >= w - 38) return {};
    return QRect(QPoint(x1, 0), QPoint(w - 39, height() - 1));
}

QString BigFileBanner::shown_message() const {
    const QRect link = link_rect();
    const int right = link.isEmpty() ? width() - 28 : link.left();
    if (right < 51) return {};
    return elide_whole_words(message_, QFontMetrics(text_font()), right - 50);
}

QString BigFileBanner::shown_link() const {
    const QRect link = link_rect();
    if (link.isEmpty()) return {};
    const QString text = tr("Learn more");
    // The rectangle is the text's whole (rounded) advance: the text is drawn
    // whole then, never cut by the rounding.
    const QFontMetrics metrics(text_font());
    if (link.width() >= metrics.horizontalAdvance(text)) return text;
    return metrics.elidedText(text, Qt::ElideRight, link.width());
}

void BigFileBanner::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const int w = width();
    const int h = height();
    const QFont font = text_font();
    const QFontMetrics metrics(font);
    const QRect link = link_rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QColor wash = t.warn;
    wash.setAlphaF(0.10f);
    p.fillRect(rect(), wash);

    p.setPen(QPen(t.border, 1.0));
    p.drawLine(QPointF(0, h - 1), QPointF(w, h - 1));

    const int m = h / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(t.warn);
    p.drawPolygon(QPolygonF({QPointF(22, m - 6), QPointF(14, m + 6), QPointF(30, m + 6)}));
    QPen mark(t.bg, kStroke);
    mark.setCapStyle(Qt::RoundCap);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(22, m - 2), QPointF(22, m + 2));
    p.drawPoint(QPointF(22, m + 4));

    p.setFont(font);
    const int right = link.isEmpty() ? w - 28 : link.left();
    if (right >= 51) {
        p.setPen(t.text);
        p.drawText(QRect(QPoint(kTextLeft, 0), QPoint(right - 11, h - 1)), Qt::AlignLeft | Qt::AlignVCenter,
                   shown_message());
    }

    if (!link.isEmpty()) {
        QFont link_font = font;
        link_font.setUnderline(hasFocus());
        p.setFont(link_font);
        p.setPen(t.accent);
        p.drawText(link, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, shown_link());
    }

    const QRect close = close_rect();
    const int c = close.top();
    p.setPen(QPen(t.textDim, kStroke));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(w - 25, c + 3), QPointF(w - 18, c + 10));
    p.drawLine(QPointF(w - 18, c + 3), QPointF(w - 25, c + 10));
}

void BigFileBanner::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = rounded(event->position());
        if (close_rect().contains(at)) {
            dismiss();
            return;
        }
        if (link_rect().contains(at)) {
            emit learnMoreRequested();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void BigFileBanner::mouseMoveEvent(QMouseEvent* event) {
    setCursor(link_rect().contains(rounded(event->position())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void BigFileBanner::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit learnMoreRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

}  // namespace zun_app
