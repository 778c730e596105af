// The popup under the find-in-files panel's filter field: the typed text as
// a pattern to include or exclude, then the offered file sets under their
// group headings, narrowed by the typed text and marked when the filter
// already includes or excludes them. It never takes the keyboard focus: the
// keys and input-method text it receives go on to the filter field. It is
// rebuilt on every keystroke, so a row is data, not a widget: hundreds of
// offered sets cost only the rows on screen to paint.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include "app/search_panel/chips/search_filter.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace zun_app {

class SearchFilterMenu : public QFrame {
    Q_OBJECT

public:
    // Patterns of a set are shown up to this many characters, then "…".
    static constexpr int kShownPatternChars = 36;
    // The list grows with its rows up to this height (plus its 2-pixel frame).
    static constexpr int kMaxListHeight = 278;
    static constexpr int kMinWidth = 260;
    // Item data of the rows: a set row's id (the empty string for the typed
    // pattern), a heading's title, and a set row's rich text, which the
    // list paints for the visible rows only.
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr int kHeadingRole = Qt::UserRole + 1;
    static constexpr int kRowHtmlRole = Qt::UserRole + 2;

    explicit SearchFilterMenu(QWidget* parent = nullptr);
    ~SearchFilterMenu() override;

    // Stores the offered sets and rebuilds the rows.
    void set_groups(const FilterSetGroups& groups);
    // Stores the filter and refreshes the marks of the set rows in place.
    void set_filter(const SearchFilter& filter);
    // Stores the filter field's text and rebuilds the rows.
    void set_text(const QString& text);
    // Where forwarded keys and input-method events go (the filter field);
    // with no live target they are dropped.
    void set_key_target(QWidget* target);

    // Sizes the popup, places it 2 pixels under `anchor` and shows it.
    void popup_under(QWidget* anchor);

    // The rich text of a set row: its mark ("+ " included, "! " excluded),
    // its label and its patterns, every outside text escaped.
    QString row_html(const FilterSetItem& item) const;

    const FilterSetGroups& groups() const { return groups_; }
    const SearchFilter& filter() const { return filter_; }

signals:
    void setClicked(const QString& name);
    void patternClicked();
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void apply_style();
    void rebuild();
    void refresh_rows();
    void on_item_clicked(QListWidgetItem* item);
    const FilterSetItem* find_item(const QString& id) const;
    int set_row_height(const QString& html) const;

    QListWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    FilterSetGroups groups_;
    SearchFilter filter_;
    QString text_;
    QPointer<QWidget> key_target_;
};

}  // namespace zun_app
