#include "app/format_views/pdf/pdf_props_popover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <initializer_list>
#include <utility>

#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/screen_compositing.h"

namespace zun_app {

namespace {

constexpr int kTop = 30;
constexpr int kRowHeight = 22;
constexpr int kSeparatorHeight = 11;
constexpr int kBottom = 8;
constexpr int kEmptyHeight = 38;
// A value longer than this is cut before it is measured: no row can show
// more, and a document's metadata can be of any length.
constexpr int kMaxValueChars = 512;

}  // namespace

PdfPropsPopover::PdfPropsPopover(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kWidth);
    setFixedHeight(content_height());
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

PdfPropsPopover::~PdfPropsPopover() { remove_filter(); }

void PdfPropsPopover::rebuild(const PdfDocProps& props) {
    rows_.clear();
    struct Field {
        QString label;
        const QString* value;
        bool accented;
    };
    const std::initializer_list<std::initializer_list<Field>> groups = {
        {{tr("Title"), &props.title, false},
         {tr("Author"), &props.author, false},
         {tr("Created"), &props.created, false},
         {tr("Modified"), &props.modified, false}},
        {{tr("Pages"), &props.pages, false},
         {tr("Page size"), &props.page_size, false},
         {tr("File size"), &props.file_size, false},
         {tr("PDF version"), &props.pdf_version, false}},
        {{tr("Engine"), &props.engine, true},
         {tr("Text layer"), &props.text_layer, false},
         {tr("Protection"), &props.protection, false}},
    };
    for (const auto& group : groups) {
        bool group_started = false;
        for (const Field& field : group) {
            if (field.value->isEmpty()) continue;
            if (!group_started && !rows_.isEmpty()) rows_.append(Row{{}, {}, false, true});
            group_started = true;
            rows_.append(Row{field.label, *field.value, field.accented, false});
        }
    }
}

void PdfPropsPopover::set_props(const PdfDocProps& props) {
    rebuild(props);
    setFixedHeight(content_height());
    update();
}

int PdfPropsPopover::content_height() const {
    if (rows_.isEmpty()) return kEmptyHeight;
    int height = kTop + kBottom;
    for (const Row& row : rows_) height += row.separator ? kSeparatorHeight : kRowHeight;
    return height;
}

void PdfPropsPopover::showEvent(QShowEvent* event) {
    if (!filter_installed_) {
        qApp->installEventFilter(this);
        filter_installed_ = true;
    }
    QWidget::showEvent(event);
}

void PdfPropsPopover::hideEvent(QHideEvent* event) {
    remove_filter();
    QWidget::hideEvent(event);
}

void PdfPropsPopover::remove_filter() {
    if (!filter_installed_) return;
    qApp->removeEventFilter(this);
    filter_installed_ = false;
}

void PdfPropsPopover::dismiss() {
    emit dismissed();
    close();
}

bool PdfPropsPopover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Escape closes the popover while it is shown, not a shortcut behind it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!frameGeometry().contains(global)) dismiss();
        return false;  // the press goes on to its target
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PdfPropsPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PdfPropsPopover::setVisible(bool visible) {
    if (visible) {
        // Asked at every showing: a compositor may have come or gone.
        const bool translucent = screen_composites();
        if (translucent != translucent_) {
            if (testAttribute(Qt::WA_WState_Created)) destroy();
            setAttribute(Qt::WA_TranslucentBackground, translucent);
            translucent_ = translucent;
        }
    }
    QWidget::setVisible(visible);
}

void PdfPropsPopover::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(t.border, 1));
    painter.setBrush(t.panel);
    const QRectF frame(0.5, 0.5, width() - 1, height() - 1);
    if (translucent_) {
        painter.drawRoundedRect(frame, t.radius, t.radius);
    } else {
        // Nothing blends the corners here: the whole window is painted.
        painter.fillRect(rect(), t.panel);
        painter.drawRect(frame);
    }

    QFont header = font();
    header.setWeight(QFont::Bold);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    painter.setFont(header);
    painter.setPen(t.textFaint);
    painter.drawText(QRect(12, 8, 272, 22), Qt::AlignLeft | Qt::AlignVCenter, tr("DOCUMENT PROPERTIES"));

    QFont value_font;
    value_font.setStyleHint(QFont::Monospace);
    value_font.setFamilies(font_families(t.mono));
    value_font.setPixelSize(11);

    int y = kTop;
    for (const Row& row : std::as_const(rows_)) {
        if (row.separator) {
            painter.setPen(QPen(t.border, 1));
            painter.drawLine(QPointF(1, y + 5), QPointF(295, y + 5));
            y += kSeparatorHeight;
            continue;
        }
        // drawText shows texts from the document as they stand, never as markup.
        painter.setFont(font());
        painter.setPen(t.textFaint);
        painter.drawText(QRect(12, y, 92, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.label);
        painter.setFont(value_font);
        painter.setPen(row.accented ? t.accent : t.text);
        const QString value = painter.fontMetrics().elidedText(row.value.left(kMaxValueChars), Qt::ElideRight, 172);
        painter.drawText(QRect(112, y, 172, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
        y += kRowHeight;
    }
}

}  // namespace zun_app
