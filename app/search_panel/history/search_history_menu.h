// The popup of recent searches under the find-in-files panel's query field:
// one row per past query with badges for its switches. It holds the keyboard
// while open and reports what the user picks, removes or clears; the panel
// carries the changes out in the history store.
#pragma once

#include <QFrame>

#include "app/search_panel/history/search_history.h"

class QListWidget;
class QListWidgetItem;

namespace zun_app {

class SearchHistoryMenu : public QFrame {
    Q_OBJECT

public:
    // Queries are shown up to this many characters, then "…".
    static constexpr int kShownQueryChars = 60;
    // The list grows with its rows up to this height (plus its 2-pixel frame).
    static constexpr int kMaxListHeight = 318;
    static constexpr int kMinWidth = 300;

    explicit SearchHistoryMenu(QWidget* parent = nullptr);
    ~SearchHistoryMenu() override;

    // Replaces the rows, keeping the current row's index (clamped); with no
    // current row the newest entry becomes current.
    void set_entries(const search_history::History& entries);
    const search_history::History& entries() const { return entries_; }

    // Styles, sizes and places the popup 2 pixels under `anchor`, shows it
    // and gives it the keyboard.
    void popup_under(QWidget* anchor);

signals:
    void chosen(const zun_app::search_history::Entry& entry);
    void removeRequested(const zun_app::search_history::Entry& entry);
    void clearRequested();
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply_style();
    void choose(int row);

    QListWidget* list_ = nullptr;
    search_history::History entries_;
};

}  // namespace zun_app
