#include "app/format_views/pdf/pdf_toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "app/format_views/pdf/pdf_props_popover.h"
#include "app/format_views/zoom/zoom_control.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {
namespace {

constexpr char kStyle[] =
    "QWidget#pdfToolbar { background:%1; border-bottom:1px solid %2; }"
    "QToolButton#pdfTool { border:none; border-radius:%3px; padding:2px 8px; background:transparent; color:%4; "
    "font-size:13px; }"
    "QToolButton#pdfTool:checked, QToolButton#pdfTool:hover { background:%5; }"
    "QToolButton#pdfTool:disabled { color:%7; }"
    "QLineEdit#pdfPageEdit { border:1px solid %2; border-radius:%3px; padding:2px 6px; background:transparent; "
    "color:%4; font-family:%6; }"
    "QLabel#pdfPageTotal { color:%7; font-family:%6; }"
    "QLabel#pdfEngine { color:%7; font-family:%6; font-size:11px; padding:2px 8px; border-radius:%3px; "
    "background:transparent; }"
    "QLabel#pdfEngine:hover { background:%5; }"
    "QFrame#pdfSep { color:%2; }";

constexpr int kPopoverGap = 6;

QFrame* make_separator(QWidget* parent) {
    auto* separator = new QFrame(parent);
    separator->setObjectName(QStringLiteral("pdfSep"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedHeight(18);
    return separator;
}

QString hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

}  // namespace

QIcon pdf_icon(PdfGlyph glyph, const QColor& colour, int size) {
    switch (glyph) {
    case PdfGlyph::Hand:
        return vector_icon(QStringLiteral("<path d='M7 11V6.5a1.5 1.5 0 0 1 3 0V11 M10 11V5.5a1.5 1.5 0 0 1 3 0V11 "
                                          "M13 11V6.5a1.5 1.5 0 0 1 3 0V13c0 3.5-2 6-5.5 6S7 17 6 15l-1.5-2.5a1.5 "
                                          "1.5 0 0 1 2.6-1.5z'/>"),
                           colour, size);
    case PdfGlyph::Search:
        return vector_icon(QStringLiteral("<path d='M11 4a7 7 0 1 0 0 14 7 7 0 0 0 0-14z'/><path d='M20 20l-4-4'/>"),
                           colour, size);
    }
    return {};
}

PdfToolbar::PdfToolbar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pdfToolbar"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(42);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(4);

    previous_ = make_tool(QStringLiteral("\u2039"), tr("Previous page"), false, "prevPage");
    next_ = make_tool(QStringLiteral("\u203A"), tr("Next page"), false, "nextPage");
    for (QToolButton* button : {previous_, next_}) {
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(300);
        button->setAutoRepeatInterval(80);
    }
    page_field_ = new QLineEdit(this);
    page_field_->setObjectName(QStringLiteral("pdfPageEdit"));
    page_field_->setAlignment(Qt::AlignCenter);
    page_field_->setFixedWidth(48);
    page_field_->setValidator(new QIntValidator(1, 1000000, page_field_));
    page_field_->installEventFilter(this);
    page_total_ = new QLabel(QStringLiteral("/ 0"), this);
    page_total_->setObjectName(QStringLiteral("pdfPageTotal"));
    zoom_ = new ZoomControl(this);
    hand_ = make_tool(QString(), tr("Hand (pan)"), true, "hand");
    search_ = make_tool(QString(), tr("Search · Ctrl+F"), true, "search");
    hand_->setIconSize(QSize(16, 16));
    search_->setIconSize(QSize(16, 16));
    hand_->setChecked(true);
    extract_ = make_tool(tr("Extract"), tr("Extract to editable view"), false, "extract");
    engine_ = new QLabel(this);
    engine_->setObjectName(QStringLiteral("pdfEngine"));
    engine_->setTextFormat(Qt::RichText);
    engine_->setCursor(Qt::PointingHandCursor);
    engine_->installEventFilter(this);

    const auto centred = [layout](QWidget* widget) { layout->addWidget(widget, 0, Qt::AlignVCenter); };
    centred(previous_);
    centred(page_field_);
    centred(page_total_);
    centred(next_);
    centred(make_separator(this));
    centred(zoom_);
    centred(make_separator(this));
    centred(hand_);
    centred(search_);
    layout->addStretch(1);
    centred(extract_);
    centred(make_separator(this));
    centred(engine_);
    set_engine_info(false);

    connect(previous_, &QToolButton::clicked, this, &PdfToolbar::prevPage);
    connect(next_, &QToolButton::clicked, this, &PdfToolbar::nextPage);
    connect(page_field_, &QLineEdit::returnPressed, this, &PdfToolbar::on_page_entered);
    connect(extract_, &QToolButton::clicked, this, &PdfToolbar::extractRequested);
    connect(hand_, &QToolButton::clicked, this, [this] { set_tool(false); });
    connect(search_, &QToolButton::clicked, this, [this] { set_tool(true); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &PdfToolbar::apply_theme);
    apply_theme();
    set_page(0, 0);
}

QToolButton* PdfToolbar::make_tool(const QString& text, const QString& tool_tip, bool checkable, const char* role) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("pdfTool"));
    button->setText(text);
    button->setToolTip(tool_tip);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(26);
    button->setProperty("role", QLatin1String(role));
    return button;
}

void PdfToolbar::set_page(int current0, int count) {
    current_page_ = current0;
    page_count_ = count;
    page_total_->setText(QStringLiteral("/ %1").arg(count));
    show_current_page();
    previous_->setEnabled(count > 0 && current0 > 0);
    next_->setEnabled(count > 0 && current0 < count - 1);
}

void PdfToolbar::show_current_page() {
    const QSignalBlocker quiet(page_field_);
    page_field_->setText(page_count_ > 0 ? QString::number(current_page_ + 1) : QString());
}

void PdfToolbar::bind_zoom(ZoomModel* model) { zoom_->bind(model); }

void PdfToolbar::focus_page_field() {
    page_field_->setFocus(Qt::OtherFocusReason);
    page_field_->selectAll();
}

void PdfToolbar::set_doc_props(const PdfDocProps& props) {
    props_ = props;
    if (popover_ != nullptr && popover_->isVisible()) popover_->set_props(props_);
}

void PdfToolbar::set_engine_info(bool text_layer) {
    text_layer_ = text_layer;
    const ThemeTokens& t = ThemeManager::instance().tokens();
    engine_->setText(tr("<span style=\"color:%1\">Qt PDF</span> · text layer %2 <span style=\"color:%3\">▾</span>")
                         .arg(hex(t.accent), text_layer ? QStringLiteral("✓") : QStringLiteral("✗"),
                              hex(t.textFaint)));
}

bool PdfToolbar::search_checked() const { return search_->isChecked(); }

void PdfToolbar::set_tool(bool search) {
    {
        const QSignalBlocker quiet_search(search_);
        const QSignalBlocker quiet_hand(hand_);
        search_->setChecked(search);
        hand_->setChecked(!search);
    }
    retint_tools();
    emit toolChanged(!search);
    emit searchToggled(search);
}

void PdfToolbar::set_search_active(bool on) {
    {
        const QSignalBlocker quiet_search(search_);
        const QSignalBlocker quiet_hand(hand_);
        search_->setChecked(on);
        hand_->setChecked(!on);
    }
    retint_tools();
    emit toolChanged(!on);
}

void PdfToolbar::toggle_props_popover() {
    if (popover_ != nullptr && popover_->isVisible()) {
        popover_->close();
        return;
    }
    if (popover_closed_at_.isValid() && popover_closed_at_.elapsed() < kReopenGuardMs) return;
    open_props_popover();
}

void PdfToolbar::open_props_popover() {
    if (popover_ == nullptr) {
        popover_ = new PdfPropsPopover(this);
        connect(popover_, &PdfPropsPopover::dismissed, this, [this] { popover_closed_at_.restart(); });
    }
    popover_->set_props(props_);
    const QPoint corner = engine_->mapToGlobal(QPoint(engine_->width(), engine_->height() + kPopoverGap));
    popover_->move(corner.x() - popover_->width(), corner.y());
    popover_->show();
}

void PdfToolbar::on_page_entered() {
    bool ok = false;
    const int page = page_field_->text().toInt(&ok, 10);
    if (ok && page >= 1) emit pageEntered(page);
}

bool PdfToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        show_current_page();
        const QSignalBlocker quiet(page_field_);
        page_field_->clearFocus();
        return true;
    }
    if (watched == engine_ && event->type() == QEvent::MouseButtonPress) {
        toggle_props_popover();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PdfToolbar::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    setStyleSheet(QString::fromLatin1(kStyle).arg(hex(t.chrome2), css_rgba(t.border), QString::number(t.radius - 1),
                                                  hex(t.text), css_rgba(t.accentDim), css_font_families(t.mono),
                                                  hex(t.textFaint)));
    set_engine_info(text_layer_);
    retint_tools();
}

void PdfToolbar::retint_tools() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    hand_->setIcon(pdf_icon(PdfGlyph::Hand, hand_->isChecked() ? t.accent : t.textDim, 16));
    search_->setIcon(pdf_icon(PdfGlyph::Search, search_->isChecked() ? t.accent : t.textDim, 16));
}

}  // namespace zun_app
