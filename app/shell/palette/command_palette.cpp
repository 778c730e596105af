#include "app/shell/palette/command_palette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/palette/command_collect.h"
#include "app/shell/palette/command_delegate.h"
#include "app/shell/palette/fuzzy_match.h"

namespace zun_app {
namespace {

constexpr int kInputHeight = 34;
constexpr int kHolderMargin = 10;
constexpr int kListMargin = 5;
// The input row with its holder and the list holder's margins.
constexpr int kPanelChrome = 64;
constexpr int kMinPaletteWidth = CommandPalette::kMinPanelWidth + 32;
constexpr int kMaxPaletteWidth = CommandPalette::kMaxPanelWidth + 32;

}  // namespace

CommandPalette::CommandPalette(QWidget* parent) : QWidget(parent) {
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("cmdPanel"));
    auto* panel_layout = new QVBoxLayout(panel_);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->setSpacing(0);

    auto* input_holder = new QWidget(panel_);
    auto* input_holder_layout = new QVBoxLayout(input_holder);
    input_holder_layout->setContentsMargins(kHolderMargin, kHolderMargin, kHolderMargin, kHolderMargin);
    input_box_ = new QFrame(input_holder);
    input_box_->setObjectName(QStringLiteral("cmdInputBox"));
    input_box_->setFixedHeight(kInputHeight);
    auto* input_row = new QHBoxLayout(input_box_);
    input_row->setContentsMargins(10, 0, 10, 0);
    input_row->setSpacing(8);
    prompt_ = new QLabel(QStringLiteral(">"), input_box_);
    prompt_->setObjectName(QStringLiteral("cmdPrompt"));
    input_ = new QLineEdit(input_box_);
    input_->setObjectName(QStringLiteral("cmdInput"));
    input_->setFrame(false);
    input_->setPlaceholderText(tr("Type a command…"));
    hint_ = new QLabel(QStringLiteral("Ctrl+Shift+P"), input_box_);
    hint_->setObjectName(QStringLiteral("cmdHint"));
    input_row->addWidget(prompt_);
    input_row->addWidget(input_, 1);
    input_row->addWidget(hint_);
    input_holder_layout->addWidget(input_box_);
    panel_layout->addWidget(input_holder);

    auto* list_holder = new QWidget(panel_);
    auto* list_holder_layout = new QVBoxLayout(list_holder);
    list_holder_layout->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    list_holder_layout->setSpacing(0);
    list_ = new QListWidget(list_holder);
    list_->setObjectName(QStringLiteral("cmdList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(true);
    delegate_ = new CommandDelegate(&shown_, list_);
    list_->setItemDelegate(delegate_);
    list_holder_layout->addWidget(list_);
    panel_layout->addWidget(list_holder);

    help::set_context(this, help::kCommandsLink);
    input_->installEventFilter(this);
    // An open palette keeps covering its parent when the window is resized.
    if (parent != nullptr) parent->installEventFilter(this);
    connect(input_, &QLineEdit::textChanged, this, &CommandPalette::rebuild_list);
    connect(list_, &QListWidget::itemClicked, this, [this] { invoke_current(); });
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &CommandPalette::apply_theme);
    apply_theme();
    hide();
}

void CommandPalette::open_for(QMenuBar* bar) {
    all_ = collect_commands(bar);
    if (!input_->text().isEmpty()) {
        input_->clear();
    } else {
        rebuild_list(QString());
    }
    if (QWidget* parent = parentWidget()) setGeometry(parent->rect());
    show();
    raise();
    center_panel();
    input_->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::rebuild_list(const QString& query) {
    shown_ = filter_commands(all_, query);
    list_->clear();
    for (const Command& command : shown_) list_->addItem(command.label);
    if (!shown_.isEmpty()) list_->setCurrentRow(0);
    center_panel();
}

void CommandPalette::center_panel() {
    const int w = width();
    const int panel_width = std::clamp(w, kMinPaletteWidth, kMaxPaletteWidth) - 32;
    const int rows = std::clamp(static_cast<int>(list_->count()), 1, kMaxVisibleRows);
    const int list_height = CommandDelegate::kRowHeight * rows;
    list_->setFixedHeight(list_height);
    panel_->setGeometry((w - panel_width) / 2, kPanelTop, panel_width, list_height + kPanelChrome);
}

void CommandPalette::move_selection(int delta) {
    const int n = list_->count();
    if (n == 0) return;
    const int current = std::max(0, list_->currentRow());
    list_->setCurrentRow((n + (current + delta) % n) % n);
}

void CommandPalette::invoke_current() {
    const int row = list_->currentRow();
    if (row < 0 || row >= shown_.size()) return;
    const QPointer<QAction> action = shown_.at(row).action;
    dismiss();
    if (action) action->activate(QAction::Trigger);
}

void CommandPalette::dismiss() {
    if (!isVisible()) return;
    hide();
    emit closed();
}

void CommandPalette::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    panel_->setStyleSheet(
        QStringLiteral("#cmdPanel{background:%1;border:1px solid %2;border-radius:%3px;}"
                       "#cmdInputBox{background:%4;border:1px solid %2;border-radius:%5px;}"
                       "#cmdInput{background:transparent;border:none;color:%6;font-size:13px;}"
                       "#cmdPrompt{color:%7;font-weight:700;font-family:%8;}"
                       "#cmdHint{color:%9;font-size:11px;}"
                       "#cmdList{background:transparent;border:none;}")
            .arg(t.overlay.name(), t.borderStrong.name(), QString::number(t.radius + 2), t.bg.name(),
                 QString::number(t.radius - 1), t.text.name(), t.accent.name(), css_font_families(t.mono),
                 t.textFaint.name()));
    list_->viewport()->update();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        return false;
    }
    if (watched != input_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Escape: dismiss(); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: invoke_current(); return true;
            case Qt::Key_Up: move_selection(-1); return true;
            case Qt::Key_Down: move_selection(1); return true;
            default: break;
        }
    } else if (event->type() == QEvent::FocusOut && isVisible()) {
        dismiss();
    }
    return false;
}

void CommandPalette::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), ThemeManager::instance().tokens().scrim);
}

void CommandPalette::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    center_panel();
}

void CommandPalette::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

}  // namespace zun_app
