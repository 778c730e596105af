#include "app/editor_tab/status/editor_status_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QTransform>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

namespace {

constexpr char kBranchIconBody[] =
    "<path d='M6 4v10'/><path d='M6 20a2 2 0 1 0 0-4 2 2 0 0 0 0 4z'/>"
    "<path d='M6 6a2 2 0 1 0 0-4 2 2 0 0 0 0 4z'/><path d='M18 10a2 2 0 1 0 0-4 2 2 0 0 0 0 4z'/>"
    "<path d='M18 8c0 4-5 4-12 6'/>";
static_assert(sizeof kBranchIconBody - 1 == 187);

constexpr int kPad = 9;       // text inset on each side of a segment
constexpr int kDotRoom = 11;  // a dot and its gap
constexpr int kLockRoom = 16;
constexpr int kIconRoom = 18;
constexpr int kIconSize = 13;

struct Seg {
    QString text;
    QColor color;
    QColor fill;
    QColor dot;
    bool lock = false;
    QString icon_body;
    bool is_encoding = false;
    QStaticText label;  // `text` shaped once for the widget's font
};

// A segment of text only.
Seg plain(QString text, QColor color) {
    Seg seg;
    seg.text = std::move(text);
    seg.color = color;
    return seg;
}

struct Placed {
    const Seg* seg;
    QRect rect;
};

int segment_width(const Seg& seg, int advance) {
    int width = advance + 2 * kPad;
    if (seg.dot.isValid()) width += kDotRoom;
    if (seg.lock) width += kLockRoom;
    if (!seg.icon_body.isEmpty()) width += kIconRoom;
    return width;
}

QColor with_alpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// The segments of the current state, in their fixed order.
std::vector<Seg> build_segments(const EditorStatusBarState& v, const ThemeTokens& t) {
    std::vector<Seg> s;
    if (v.read_only) {
        Seg read_only = plain(EditorStatusBar::tr("read-only"), t.warn);
        read_only.lock = true;
        s.push_back(std::move(read_only));
    }
    if (v.large) {
        Seg large = plain(v.large_label.isEmpty() ? QStringLiteral("LargeText") : v.large_label, t.warn);
        large.fill = with_alpha(t.warn, 0.1);
        large.dot = t.warn;
        s.push_back(std::move(large));
    }
    if (v.branch) {
        Seg branch = plain(*v.branch, t.text);
        branch.icon_body = QString::fromLatin1(kBranchIconBody);
        s.push_back(std::move(branch));
    }
    if (v.line_col)
        s.push_back(plain(EditorStatusBar::tr("Ln %1, Col %2").arg(v.line_col->first).arg(v.line_col->second), t.textDim));
    if (v.words) s.push_back(plain(EditorStatusBar::tr("%n words", nullptr, *v.words), t.textDim));
    if (v.page) s.push_back(plain(EditorStatusBar::tr("Page %1 / %2").arg(v.page->first).arg(v.page->second), t.textDim));
    if (v.image) {
        const auto& [source, shown] = *v.image;
        QString text = QStringLiteral("%1 × %2").arg(source.width()).arg(source.height());
        if (source != shown) text += QStringLiteral(" → %1 × %2").arg(shown.width()).arg(shown.height());
        s.push_back(plain(std::move(text), t.textDim));
    }
    if (!v.encoding.isEmpty()) {
        Seg encoding = plain(v.encoding, t.textDim);
        encoding.is_encoding = true;
        s.push_back(std::move(encoding));
    }
    if (!v.eol.isEmpty()) s.push_back(plain(v.eol, t.textDim));
    if (!v.format.isEmpty()) {
        Seg format = plain(v.format, t.accent);
        format.dot = t.accent;
        s.push_back(std::move(format));
    }
    return s;
}

}  // namespace

struct EditorStatusBar::Segments {
    std::vector<Seg> list;
    std::vector<int> widths;
    int total = 0;

    // Right-aligned in a bar `width` wide: when the segments are wider, the
    // leading ones slide past the left edge.
    std::vector<Placed> layout(int width, int height) const {
        std::vector<Placed> placed;
        placed.reserve(list.size());
        int x = width - total;
        for (size_t i = 0; i < list.size(); ++i) {
            placed.push_back({&list[i], QRect(x, 0, widths[i], height)});
            x += widths[i];
        }
        return placed;
    }
};

// Advances and shaped forms of the texts shown lately, so that a caret move
// measures and shapes only its new position text.
struct EditorStatusBar::TextCache {
    struct Shaped {
        int advance = 0;
        QStaticText label;
    };
    QHash<QString, Shaped> texts;

    const Shaped& get(const QString& text, const QFont& font) {
        auto found = texts.constFind(text);
        if (found != texts.cend()) return *found;
        if (texts.size() >= 64) texts.clear();
        Shaped shaped;
        shaped.advance = QFontMetrics(font).horizontalAdvance(text);
        shaped.label.setText(text);
        shaped.label.setTextFormat(Qt::PlainText);
        shaped.label.prepare(QTransform(), font);
        return *texts.insert(text, std::move(shaped));
    }
};

const EditorStatusBar::Segments& EditorStatusBar::segments() const {
    if (!segments_) {
        if (!texts_) texts_ = std::make_unique<TextCache>();
        auto built = std::make_unique<Segments>();
        built->list = build_segments(state_, ThemeManager::instance().tokens());
        for (Seg& seg : built->list) {
            const TextCache::Shaped& shaped = texts_->get(seg.text, font());
            seg.label = shaped.label;
            built->total += built->widths.emplace_back(segment_width(seg, shaped.advance));
        }
        segments_ = std::move(built);
    }
    return *segments_;
}

EditorStatusBar::EditorStatusBar(QWidget* parent) : QWidget(parent) {
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &EditorStatusBar::changed);
}

EditorStatusBar::~EditorStatusBar() = default;

void EditorStatusBar::changed() {
    segments_.reset();
    updateGeometry();
    update();
}

void EditorStatusBar::setFormat(const QString& format) {
    state_.format = format;
    changed();
}

void EditorStatusBar::setEol(const QString& eol) {
    state_.eol = eol;
    changed();
}

void EditorStatusBar::setEncoding(const QString& encoding) {
    state_.encoding = encoding;
    changed();
}

void EditorStatusBar::setLargeText(bool on, const QString& label) {
    state_.large = on;
    state_.large_label = label;
    changed();
}

void EditorStatusBar::setReadOnly(bool on, const QString& reason) {
    state_.read_only = on;
    state_.read_only_reason = reason;
    setToolTip(on && !reason.isEmpty() ? reason : QString());
    changed();
}

void EditorStatusBar::setLineCol(int line, int col) {
    state_.line_col = std::pair(line, col);
    changed();
}

void EditorStatusBar::clearLineCol() {
    state_.line_col.reset();
    changed();
}

void EditorStatusBar::setWords(int words) {
    state_.words = words;
    changed();
}

void EditorStatusBar::clearWords() {
    state_.words.reset();
    changed();
}

void EditorStatusBar::setPageInfo(int page, int count) {
    state_.page = std::pair(page, count);
    changed();
}

void EditorStatusBar::clearPageInfo() {
    state_.page.reset();
    changed();
}

void EditorStatusBar::setImageInfo(QSize source, QSize shown) {
    state_.image = std::pair(source, shown);
    changed();
}

void EditorStatusBar::clearImageInfo() {
    state_.image.reset();
    changed();
}

void EditorStatusBar::setBranch(const QString& branch) {
    if (branch.isEmpty())
        state_.branch.reset();
    else
        state_.branch = branch;
    changed();
}

void EditorStatusBar::clearBranch() {
    state_.branch.reset();
    changed();
}

void EditorStatusBar::setEncodingInteractive(bool on) { state_.encoding_interactive = on; }

void EditorStatusBar::clear() {
    state_ = {};
    setToolTip(QString());
    changed();
}

QSize EditorStatusBar::sizeHint() const {
    return {segments().total, ThemeManager::instance().tokens().statusH};
}

QRect EditorStatusBar::encodingSegmentRect() const {
    for (const Placed& p : segments().layout(width(), height()))
        if (p.seg->is_encoding) return p.rect;
    return {};
}

QStringList EditorStatusBar::segmentTexts() const {
    QStringList texts;
    for (const Seg& seg : segments().list) texts.append(seg.text);
    return texts;
}

bool EditorStatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && state_.encoding_interactive) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRect rect = encodingSegmentRect();
        if (rect.isValid() && rect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), tr("Encoding: %1. Click to change.").arg(state_.encoding), this, rect);
            return true;
        }
    }
    return QWidget::event(event);
}

void EditorStatusBar::mousePressEvent(QMouseEvent* event) {
    if (state_.encoding_interactive && event->button() == Qt::LeftButton) {
        const QRect rect = encodingSegmentRect();
        const QPoint at = event->position().toPoint();
        if (rect.isValid() && rect.contains(at)) {
            emit encodingClicked(mapToGlobal(at));
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void EditorStatusBar::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width(), h = height();
    p.fillRect(rect(), t.chrome);
    p.fillRect(QRect(0, 0, w, 1), t.border);  // crisp, where an antialiased line would straddle the edge

    p.setFont(font());
    const int cy = h / 2;
    const QFontMetrics metrics(font());
    const qreal top = (h - metrics.height()) / 2;
    for (const Placed& placed : segments().layout(w, h)) {
        const Seg& seg = *placed.seg;
        const int x1 = placed.rect.left(), x2 = placed.rect.right();
        if (x2 < 0) continue;  // wholly past the left edge
        p.save();
        if (seg.fill.isValid()) p.fillRect(placed.rect, seg.fill);
        int x = x1 + kPad;
        if (seg.dot.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(seg.dot);
            p.drawEllipse(QRect(QPoint(x1 + 9, cy - 3), QPoint(x1 + 14, cy + 2)));
            x = x1 + 20;
        }
        if (seg.lock) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(seg.color, 1.2));
            p.drawRect(QRect(QPoint(x, cy - 2), QPoint(x + 7, cy + 3)));
            p.drawArc(QRect(x + 1, cy - 6, 6, 8), 0, 180 * 16);
            x += kLockRoom;
        }
        if (!seg.icon_body.isEmpty()) {
            const QPixmap& icon = branch_icon(seg.icon_body, seg.color);
            if (!icon.isNull()) p.drawPixmap(QPoint(x, (h - kIconSize) / 2), icon);
            x += kIconRoom;
        }
        // Left-aligned and centred vertically in (x, 0)-(x2 - 9, h - 1); the
        // text always fits its segment, so its shaped form is drawn as it is.
        p.setPen(seg.color);
        p.drawStaticText(QPointF(x, top), seg.label);
        p.restore();
    }
}

const QPixmap& EditorStatusBar::branch_icon(const QString& body, const QColor& color) {
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 2.0);
    if (branch_icon_.isNull() || branch_icon_color_ != color.rgba() || branch_icon_ratio_ != ratio) {
        branch_icon_ = render_vector_icon(body, color, kIconSize, ratio);
        branch_icon_color_ = color.rgba();
        branch_icon_ratio_ = ratio;
    }
    return branch_icon_;
}

void EditorStatusBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        texts_.reset();
        changed();
    }
    QWidget::changeEvent(event);
}

}  // namespace zun_app
