// One hand-painted row of the Open Recent menus: the keyboard digit of the
// first nine rows, the file-type mark (or a warning sign when the entry is
// gone), the entry's name and its folder, elided to fit. Also the section
// header label of grouped settings pages.
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QWidget>

namespace zun_app {

class RecentMenuItem : public QWidget {
    Q_OBJECT

public:
    // Rows are compact (this high) under a "dense" theme, else a little taller.
    static constexpr int kDenseHeight = 26;
    static constexpr int kHeight = 30;

    // `path` as stored in the recent list; `index` counts from 0 within the
    // menu; `ambiguous` says another row of the menu shows the same name.
    // Whether the path exists is decided here, once.
    RecentMenuItem(const QString& path, int index, bool ambiguous, QWidget* parent = nullptr);

    // Turns the row into a project row showing the project's name and folder.
    void show_project(const QString& name, const QString& folder);

    const QString& path() const { return path_; }
    const QString& title() const { return title_; }
    const QString& suffix() const { return suffix_; }
    const QString& folder() const { return folder_; }
    int index() const { return index_; }
    bool missing() const { return missing_; }
    bool ambiguous() const { return ambiguous_; }
    bool hovered() const { return hovered_; }

    // What the right-hand column shows before elision: the folder, or the
    // missing-file notice.
    QString second_text() const;
    // What it shows in a row `width` pixels wide: the folder elided at the
    // left (ambiguous name) or in the middle, or the notice whole; empty when
    // the name leaves no room.
    QString folder_text(int width) const;

    QSize sizeHint() const override;

signals:
    void triggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont name_font() const;
    int name_advance() const;

    QString path_;
    QString title_;
    QString suffix_;
    QString folder_;
    int index_ = 0;
    bool missing_ = false;
    bool ambiguous_ = false;
    bool hovered_ = false;
};

// A new parentless section header: `text` in upper case, shown as plain
// text, in the current theme's dim text colour (fixed at creation).
QLabel* make_group_head(const QString& text);

}  // namespace zun_app
