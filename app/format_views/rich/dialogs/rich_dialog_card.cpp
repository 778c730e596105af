#include "app/format_views/rich/dialogs/rich_dialog_card.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/format_views/rich/link/link_popover.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/screen_compositing.h"

namespace zun_app {
namespace {

constexpr int kIconSize = 15;

QFont pixel_font(int pixel_size, int weight) {
    QFont font;
    font.setPixelSize(pixel_size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont mono_font(int pixel_size) { return LinkPopover::mono_font(pixel_size); }

QPushButton* footer_button(QWidget* parent, const char* name, int weight) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(28);
    button->setFont(pixel_font(12, weight));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

RichDialogCard::RichDialogCard(int card_width, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), card_width_(card_width) {
    setModal(true);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("dialogCard"));
    card_->setFixedWidth(card_width_);
    card_->setAttribute(Qt::WA_StyledBackground);
    outer_->addWidget(card_);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(card_);
    header_->setObjectName(QStringLiteral("cardHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    header_->setFixedHeight(40);
    auto* header_row = new QHBoxLayout(header_);
    header_row->setContentsMargins(16, 0, 16, 0);
    header_row->setSpacing(8);
    header_icon_ = new QLabel(header_);
    header_icon_->setFixedSize(kIconSize, kIconSize);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(pixel_font(13, 600));
    shortcut_ = new QLabel(header_);
    shortcut_->setObjectName(QStringLiteral("cardKbd"));
    shortcut_->setTextFormat(Qt::PlainText);
    shortcut_->setFont(mono_font(11));
    shortcut_->hide();
    header_row->addWidget(header_icon_);
    header_row->addWidget(title_);
    header_row->addStretch(1);
    header_row->addWidget(shortcut_);
    column->addWidget(header_);

    auto* body = new QWidget(card_);
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(16, 14, 16, 4);
    body_->setSpacing(12);
    column->addWidget(body);

    footer_ = new QWidget(card_);
    auto* footer_row = new QHBoxLayout(footer_);
    footer_row->setContentsMargins(16, 12, 16, 14);
    footer_row->setSpacing(8);
    footer_hint_ = new QLabel(footer_);
    footer_hint_->setObjectName(QStringLiteral("cardFooterHint"));
    footer_hint_->setTextFormat(Qt::PlainText);
    footer_hint_->setFont(mono_font(11));
    cancel_ = footer_button(footer_, "cardCancel", 400);
    cancel_->setText(tr("Cancel"));
    cancel_->setAutoDefault(false);
    primary_ = footer_button(footer_, "cardPrimary", 600);
    primary_->setDefault(true);
    footer_row->addWidget(footer_hint_);
    footer_row->addStretch(1);
    footer_row->addWidget(cancel_);
    footer_row->addWidget(primary_);
    column->addWidget(footer_);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, &QDialog::accept);
    apply_card_theme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &RichDialogCard::apply_card_theme);
}

RichDialogCard::~RichDialogCard() = default;

void RichDialogCard::set_header(const QIcon& icon, const QString& title, const QString& shortcut) {
    header_icon_->setPixmap(icon.pixmap(kIconSize, kIconSize));
    title_->setText(title);
    shortcut_->setText(shortcut);
    shortcut_->setVisible(!shortcut.isEmpty());
}

QLineEdit* RichDialogCard::add_field(const QString& label, bool mono, const QString& hint) {
    auto* group = new QWidget(card_);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* caption = new QLabel(label, group);
    caption->setObjectName(QStringLiteral("cardFieldLabel"));
    caption->setTextFormat(Qt::PlainText);
    QFont caption_font = pixel_font(11, 600);
    caption_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    caption->setFont(caption_font);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(mono ? QStringLiteral("cardFieldMono") : QStringLiteral("cardField"));
    edit->setFixedHeight(30);
    edit->setFont(mono ? mono_font(12) : pixel_font(13, 400));
    caption->setBuddy(edit);
    column->addWidget(caption);
    column->addWidget(edit);
    if (!hint.isEmpty()) {
        auto* note = new QLabel(hint, group);
        note->setObjectName(QStringLiteral("cardFieldHint"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setFont(mono_font(11));
        column->addWidget(note);
    }
    body_->addWidget(group);
    return edit;
}

void RichDialogCard::add_body_widget(QWidget* widget) { body_->addWidget(widget); }

void RichDialogCard::set_footer(const QString& hint, const QString& primary_label) {
    footer_hint_->setText(hint);
    primary_->setText(primary_label);
}

QPoint RichDialogCard::centred_position(const QRect& window, const QSize& own) {
    return QPoint((window.left() + window.right()) / 2 - (own.width() - 1) / 2,
                  (window.top() + window.bottom()) / 2 - (own.height() - 1) / 2);
}

void RichDialogCard::setVisible(bool visible) {
    // Asked at every showing: a compositor may have come or gone.
    if (visible) follow_compositing(screen_composites());
    QDialog::setVisible(visible);
}

void RichDialogCard::follow_compositing(bool translucent) {
    if (translucent == translucent_) return;
    if (testAttribute(Qt::WA_WState_Created)) destroy();
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    translucent_ = translucent;
    if (translucent) {
        outer_->setContentsMargins(kShadowLeft, kShadowTop, kShadowRight, kShadowBottom);
        shadow_ = new QGraphicsDropShadowEffect(card_);
        shadow_->setBlurRadius(64);
        shadow_->setOffset(0, 24);
        card_->setGraphicsEffect(shadow_);
    } else {
        // Nothing would blend a shadow here: it would show as a dark band.
        outer_->setContentsMargins(0, 0, 0, 0);
        card_->setGraphicsEffect(nullptr);
        shadow_ = nullptr;
    }
    apply_card_theme();
    adjustSize();
}

void RichDialogCard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a parent it stays where the window system put it.
    if (parentWidget() != nullptr) move(centred_position(parentWidget()->window()->geometry(), size()));
    raise();
    activateWindow();
}

void RichDialogCard::apply_card_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    if (shadow_ != nullptr) shadow_->setColor(t.shadowDialog);
    const bool dark = ThemeManager::instance().mode() == ThemeMode::Dark;
    // Opaque, the window is the card: square, framed by the strong border.
    const QString card_border = translucent_ ? css_rgba(t.border) : css_rgba(t.borderStrong);
    const QString card_radius = QString::number(translucent_ ? t.radius + 2 : 0);
    const QString sheet =
        QStringLiteral(
            "QFrame#dialogCard { background:%1; border:1px solid %11; border-radius:%3px; }"
            "QWidget#cardHeader { background:transparent; border-bottom:1px solid %2; }"
            "QLabel#cardTitle { color:%4; }"
            "QLabel#cardKbd, QLabel#cardFooterHint, QLabel#cardFieldHint { color:%5; }"
            "QLabel#cardFieldLabel { color:%6; }"
            "QLineEdit#cardField, QLineEdit#cardFieldMono { border:1px solid %2; border-radius:%7px; padding:0 10px; "
            "background:transparent; color:%4; }"
            "QLineEdit#cardField:focus, QLineEdit#cardFieldMono:focus { border:1px solid %8; background:%9; }"
            "QPushButton#cardCancel { border:1px solid %2; border-radius:%7px; padding:0 12px; color:%6; "
            "background:transparent; }"
            "QPushButton#cardCancel:hover { background:%9; }"
            "QPushButton#cardPrimary { border:none; border-radius:%7px; padding:0 14px; color:%10; background:%8; }")
            .arg(t.panel.name(QColor::HexRgb), css_rgba(t.border), card_radius, t.text.name(QColor::HexRgb),
                 t.textFaint.name(QColor::HexRgb), t.textDim.name(QColor::HexRgb), QString::number(t.radius - 1),
                 t.accent.name(QColor::HexRgb), css_rgba(t.accentDim))
            .arg(dark ? QStringLiteral("#10131a") : QStringLiteral("#ffffff"), card_border);
    card_->setStyleSheet(sheet);
}

}  // namespace zun_app
