#include "app/search_panel/chips/search_filter_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

#include "app/search_panel/chips/list_popup.h"
#include "app/search_panel/chips/shortened_text.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

// Paints a set row's rich text over the row's usual background (hover
// included); other rows paint as plain list items.
class SetRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString html = index.data(SearchFilterMenu::kRowHtmlRole).toString();
        if (html.isEmpty()) return;
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(option.font);
        document.setHtml(html);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        painter->save();
        painter->setClipRect(option.rect);
        const qreal top = option.rect.top() + (option.rect.height() - document.size().height()) / 2;
        painter->translate(option.rect.left(), top);
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

bool matches(const FilterSetItem& item, const QString& needle) {
    return needle.isEmpty() || item.label.contains(needle, Qt::CaseInsensitive) ||
           item.id.contains(needle, Qt::CaseInsensitive);
}

}  // namespace

SearchFilterMenu::SearchFilterMenu(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("filterMenu"));
    setFocusPolicy(Qt::NoFocus);
    // Input methods commit their text to the popup while it holds the keyboard.
    setAttribute(Qt::WA_InputMethodEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("filterMenuList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setItemDelegate(new SetRowDelegate(list_));
    layout->addWidget(list_);

    hint_ = new QLabel(tr("! before a pattern — exclude"), this);
    hint_->setObjectName(QStringLiteral("filterMenuHint"));
    hint_->setTextFormat(Qt::PlainText);
    layout->addWidget(hint_);

    connect(list_, &QListWidget::itemClicked, this, &SearchFilterMenu::on_item_clicked);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        apply_style();
        refresh_rows();
    });
    apply_style();
}

SearchFilterMenu::~SearchFilterMenu() = default;

void SearchFilterMenu::set_groups(const FilterSetGroups& groups) {
    groups_ = groups;
    rebuild();
}

void SearchFilterMenu::set_filter(const SearchFilter& filter) {
    filter_ = filter;
    refresh_rows();
}

void SearchFilterMenu::set_text(const QString& text) {
    text_ = text;
    rebuild();
}

void SearchFilterMenu::set_key_target(QWidget* target) { key_target_ = target; }

void SearchFilterMenu::popup_under(QWidget* anchor) {
    show_list_popup_under(this, list_, anchor, kMaxListHeight, kMinWidth);
}

QString SearchFilterMenu::row_html(const FilterSetItem& item) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    QString mark = QStringLiteral("  ");
    QColor mark_color = tokens.text;
    if (filter_.included_sets.contains(item.id)) {
        mark = QStringLiteral("+ ");
        mark_color = tokens.accent;
    } else if (filter_.excluded_sets.contains(item.id)) {
        mark = QStringLiteral("! ");
        mark_color = tokens.accent;
    }
    const QString patterns = shortened_text(item.patterns.join(QStringLiteral(", ")), kShownPatternChars);
    return QStringLiteral("<span style='color:%1'>%2%3</span> <span style='color:%4; font-size:10px'>%5</span>")
        .arg(mark_color.name(), mark.toHtmlEscaped(), item.label.toHtmlEscaped(), tokens.textFaint.name(),
             patterns.toHtmlEscaped());
}

void SearchFilterMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (key_target_) QCoreApplication::sendEvent(key_target_, event);
}

void SearchFilterMenu::keyReleaseEvent(QKeyEvent* event) {
    if (key_target_) QCoreApplication::sendEvent(key_target_, event);
}

void SearchFilterMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

void SearchFilterMenu::inputMethodEvent(QInputMethodEvent* event) {
    if (key_target_) QCoreApplication::sendEvent(key_target_, event);
}

QVariant SearchFilterMenu::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (!key_target_) return QFrame::inputMethodQuery(query);
    const QVariant answer = key_target_->inputMethodQuery(query);
    // The input method places its window by rectangles in the coordinates
    // of the widget it talks to, which is this popup.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        const QRect rect = answer.toRect();
        return QRect(mapFromGlobal(key_target_->mapToGlobal(rect.topLeft())), rect.size());
    }
    return answer;
}

void SearchFilterMenu::apply_style() {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    // The border and the hover fill are translucent tokens: written as
    // rgba() so that they blend instead of painting their full colour.
    setStyleSheet(QStringLiteral("QFrame#filterMenu { background:%1; border:1px solid %2; border-radius:4px; }"
                                 "QListWidget { background:transparent; color:%3; outline:none; }"
                                 "QListWidget::item:hover { background:%4; }"
                                 "QLabel#filterMenuHint { color:%5; font-size:11px; padding:2px 6px; }")
                      .arg(tokens.chrome2.name(), css_rgba(tokens.borderStrong), tokens.text.name(),
                           css_rgba(tokens.accentDim), tokens.textFaint.name()));
}

void SearchFilterMenu::rebuild() {
    list_->setUpdatesEnabled(false);
    list_->clear();
    const bool exclude = text_.startsWith(QLatin1Char('!'));
    const QString needle = (exclude ? text_.mid(1) : text_).trimmed();
    // A lone "!" offers nothing to add yet.
    if (!needle.isEmpty()) {
        const QString offer = exclude ? tr("Exclude %1").arg(needle) : tr("Include %1").arg(needle);
        auto* row = new QListWidgetItem(offer + QStringLiteral(" · Enter"), list_);
        row->setData(kIdRole, QString());
    }
    const std::pair<QString, const QList<FilterSetItem>*> groups[] = {
        {tr("Languages"), &groups_.languages},
        {tr("Purpose"), &groups_.purpose},
        {tr("Yours"), &groups_.yours},
        {tr("Project"), &groups_.project},
    };
    int row_height = -1;  // one line of rich text, the same for every set row
    for (const auto& [title, items] : groups) {
        bool headed = false;
        for (const FilterSetItem& item : *items) {
            if (!matches(item, needle)) continue;
            if (!headed) {
                auto* heading = new QListWidgetItem(title.toUpper(), list_);
                heading->setFlags(Qt::NoItemFlags);
                heading->setData(kHeadingRole, title);
                headed = true;
            }
            const QString html = row_html(item);
            if (row_height < 0) row_height = set_row_height(html);
            auto* row = new QListWidgetItem(list_);
            row->setData(kIdRole, item.id);
            row->setData(kRowHtmlRole, html);
            row->setSizeHint(QSize(0, row_height));
        }
    }
    list_->setUpdatesEnabled(true);
}

void SearchFilterMenu::refresh_rows() {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* entry = list_->item(row);
        if (!entry->data(kRowHtmlRole).isValid()) continue;
        if (const FilterSetItem* item = find_item(entry->data(kIdRole).toString())) {
            entry->setData(kRowHtmlRole, row_html(*item));
        }
    }
}

void SearchFilterMenu::on_item_clicked(QListWidgetItem* item) {
    const QVariant id = item->data(kIdRole);
    // Headings carry no id and cannot be chosen.
    if (!id.isValid()) return;
    const QString name = id.toString();
    if (name.isEmpty()) {
        emit patternClicked();
    } else {
        emit setClicked(name);
    }
}

const FilterSetItem* SearchFilterMenu::find_item(const QString& id) const {
    for (const QList<FilterSetItem>* items : {&groups_.languages, &groups_.purpose, &groups_.yours, &groups_.project}) {
        for (const FilterSetItem& item : *items) {
            if (item.id == id) return &item;
        }
    }
    return nullptr;
}

int SearchFilterMenu::set_row_height(const QString& html) const {
    list_->ensurePolished();
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(list_->font());
    document.setHtml(html);
    return static_cast<int>(std::ceil(document.size().height())) + 4;
}

}  // namespace zun_app
