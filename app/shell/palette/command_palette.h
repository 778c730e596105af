// The command palette: an overlay over a window's central area that lists
// the window's menu commands, filters them by a fuzzy match as the user types
// and runs the chosen one. The commands are collected afresh at each opening.
#pragma once

#include <QList>
#include <QWidget>

#include "app/shell/palette/command.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;

namespace zun_app {

class CommandDelegate;

class CommandPalette : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxVisibleRows = 10;
    static constexpr int kPanelTop = 64;
    static constexpr int kMinPanelWidth = 320;
    static constexpr int kMaxPanelWidth = 580;

    explicit CommandPalette(QWidget* parent = nullptr);

    // Collects the bar's commands, clears the input, covers the parent and
    // takes the keyboard focus.
    void open_for(QMenuBar* bar);
    void rebuild_list(const QString& query);
    void center_panel();
    void move_selection(int delta);
    // Hides the palette, then runs the current entry's action if it still
    // exists.
    void invoke_current();
    void dismiss();
    void apply_theme();

    const QList<Command>& commands() const { return all_; }
    const QList<Command>& shown_commands() const { return shown_; }
    QFrame* panel() const { return panel_; }
    QLineEdit* input() const { return input_; }
    QListWidget* list() const { return list_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFrame* panel_ = nullptr;
    QFrame* input_box_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* hint_ = nullptr;
    QListWidget* list_ = nullptr;
    CommandDelegate* delegate_ = nullptr;
    QList<Command> all_;
    QList<Command> shown_;
};

}  // namespace zun_app
