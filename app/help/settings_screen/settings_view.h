// The settings page of a main window: a category rail, a toolbar with the
// section reset, and a scrolling page of setting rows. Every control writes
// its setting the moment it changes; the page is rebuilt when a category is
// opened, after a reset and after every theme change.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zun_app {

class ThemeWhenShown;

class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(QWidget* parent = nullptr);
    ~SettingsView() override;

    const QString& current_category() const { return current_; }

    // Opens a category; the current one and ids that name none change nothing.
    void show_category(const QString& id);
    // Restores the defaults of the current category's settings and rebuilds.
    void reset_current_category();
    void apply_theme();
    void build_rail();
    // Builds the page of `id` and puts it in the scroll area.
    void build_content(const QString& id);
    // Fits the column of rows to the viewport: viewport − 56, within 320..720.
    void apply_content_width();
    // Re-reads the virus scanner's exclusion list, once at a time.
    void check_defender_exclusions();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void closeRequested();
    void restartRequested();
    void updateRequested();
    void openFileRequested(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild_for_theme();
    bool route_click(QWidget* widget);
    void route_update_click(QWidget* button);
    void on_defender_result(int request, const QString& status);
    void build_appearance(QVBoxLayout* column);
    void build_fonts(QVBoxLayout* column);
    void build_editor(QVBoxLayout* column);
    void build_indent(QVBoxLayout* column);
    void build_files(QVBoxLayout* column);
    void build_search(QVBoxLayout* column);
    void build_reading(QVBoxLayout* column);
    void build_updates(QVBoxLayout* column);

    QString current_ = QStringLiteral("appearance");
    int defender_request_ = 0;
    bool defender_hooked_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* rail_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* title_ = nullptr;
    QLabel* reset_icon_ = nullptr;
    ThemeWhenShown* theme_when_shown_ = nullptr;
};

}  // namespace zun_app
