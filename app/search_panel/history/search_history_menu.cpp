#include "app/search_panel/history/search_history_menu.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/search_panel/chips/list_popup.h"
#include "app/search_panel/chips/shortened_text.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

QLabel* plain_label(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString badges_of(const search_history::Entry& entry) {
    QStringList badges;
    if (entry.match_case) badges << QStringLiteral("Aa");
    if (entry.whole_word) badges << QStringLiteral("W");
    if (entry.regex) badges << QStringLiteral(".*");
    return badges.join(QLatin1Char(' '));
}

}  // namespace

SearchHistoryMenu::SearchHistoryMenu(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("historyMenu"));
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 2, 2, 0);
    header->addWidget(plain_label(tr("Recent searches").toUpper(), QStringLiteral("historyHeader"), this), 1);
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("historyClear"));
    clear->setText(tr("Clear"));
    clear->setAutoRaise(true);
    clear->setFocusPolicy(Qt::NoFocus);
    header->addWidget(clear);
    layout->addLayout(header);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("historyMenuList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list_);

    layout->addWidget(plain_label(tr("↑ ↓ — select · Enter — search · Del — remove"), QStringLiteral("historyHint"), this));

    connect(clear, &QToolButton::clicked, this, &SearchHistoryMenu::clearRequested);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // Rows take their sizes from the style, so it is in place before any.
    apply_style();
}

SearchHistoryMenu::~SearchHistoryMenu() = default;

void SearchHistoryMenu::set_entries(const search_history::History& entries) {
    const int remembered = list_->currentRow();
    entries_ = entries;
    list_->clear();
    for (const search_history::Entry& entry : entries_) {
        auto* item = new QListWidgetItem(list_);
        auto* row = new QWidget;
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(6);
        layout->addWidget(plain_label(shortened_text(entry.query, kShownQueryChars), QStringLiteral("historyQuery"), row),
                          1);
        const QString badges = badges_of(entry);
        if (!badges.isEmpty()) layout->addWidget(plain_label(badges, QStringLiteral("historyFlags"), row));
        list_->setItemWidget(item, row);
        item->setSizeHint(row->sizeHint());
    }
    if (!entries_.isEmpty()) list_->setCurrentRow(std::clamp(remembered, 0, static_cast<int>(entries_.size()) - 1));
}

void SearchHistoryMenu::popup_under(QWidget* anchor) {
    apply_style();
    show_list_popup_under(this, list_, anchor, kMaxListHeight, kMinWidth);
    setFocus(Qt::PopupFocusReason);
}

void SearchHistoryMenu::keyPressEvent(QKeyEvent* event) {
    const int count = list_->count();
    const int current = list_->currentRow();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0) choose(current);
            return;
        case Qt::Key_Delete:
            if (current >= 0) emit removeRequested(entries_.at(current));
            return;
        case Qt::Key_Up:
            if (count > 0) list_->setCurrentRow(current <= 0 ? count - 1 : current - 1);
            return;
        case Qt::Key_Down:
            if (count > 0) list_->setCurrentRow(current < 0 || current >= count - 1 ? 0 : current + 1);
            return;
        default:
            QFrame::keyPressEvent(event);
    }
}

void SearchHistoryMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

void SearchHistoryMenu::apply_style() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    // Sizes in whole pixels: Qt 6.4 drops a fractional pixel size (10.5px)
    // and leaves the default font.
    static const QString kTemplate = QStringLiteral(
        "QFrame#historyMenu { background:%1; border:1px solid %2; border-radius:6px; }"
        "QLabel#historyHeader { color:%3; font-size:11px; font-weight:600; letter-spacing:0.6px; }"
        "QLabel#historyHint { color:%3; font-size:11px; padding:2px 6px; }"
        "QToolButton#historyClear { color:%4; border:none; font-size:11px; }"
        "QListWidget { background:transparent; outline:none; }"
        "QListWidget::item { border-radius:4px; }"
        "QListWidget::item:selected { background:%5; }"
        "QListWidget::item:hover { background:%5; }"
        "QLabel#historyQuery { color:%6; font-family:%7; font-size:12px; background:transparent; }"
        "QLabel#historyFlags { color:%4; font-family:%7; font-size:10px; font-weight:600; background:transparent; }");
    setStyleSheet(kTemplate.arg(tokens.overlay.name(), css_rgba(tokens.borderStrong), tokens.textFaint.name(),
                                tokens.accent.name(), css_rgba(tokens.accentDim), tokens.text.name(),
                                css_font_families(tokens.mono)));
}

void SearchHistoryMenu::choose(int row) {
    if (row < 0 || row >= entries_.size()) return;
    const search_history::Entry entry = entries_.at(row);
    hide();
    emit chosen(entry);
}

}  // namespace zun_app
