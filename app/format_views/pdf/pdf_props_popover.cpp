#include "app/format_views/pdf/pdf_props_popover.h"

#include <QPainter>

#include <initializer_list>
#include <utility>

#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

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

PdfPropsPopover::PdfPropsPopover(QWidget* parent) : FloatingCard(parent) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedWidth(kWidth);
    setFixedHeight(content_height());
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

PdfPropsPopover::~PdfPropsPopover() = default;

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
    install_dismiss_filter();
    QWidget::showEvent(event);
}

void PdfPropsPopover::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(t.border, 1));
    painter.setBrush(t.panel);
    const QRectF frame(0.5, 0.5, width() - 1, height() - 1);
    paint_face(painter, frame, t.panel, t.radius);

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
