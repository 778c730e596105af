// The find-and-replace strip at the bottom of a document tab: the needle and
// replacement fields with their history chevrons, seven option toggles, the
// result label and the buttons. It never searches: it turns clicks and keys
// into signals, its owner reads its state and reports back with setStatus
// and setErrorStatus. The text, rich-document and PDF tabs use it.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zun_app {

class ThemeWhenShown;

class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);
    ~FindBar() override;

    // Sets the needle field's text, as an edit of the field.
    void setNeedle(const QString& needle);
    // Focuses the needle field with all of its text selected.
    void focusNeedle();
    // The result label's text, in the dim colour.
    void setStatus(const QString& text);
    // The result label's text, in the warning colour until the next setStatus
    // (theme changes keep it).
    void setErrorStatus(const QString& text);
    void set_replace_visible(bool visible);
    // PDF mode hides the replace row and the regular-expression,
    // find-in-selection and highlight-all toggles; leaving it shows the
    // toggles again but not the replace row.
    void set_pdf_mode(bool on);
    // Enables or disables everything that searches: the toggles, previous and
    // next, the chevrons, the needle field and the Find button. The
    // replacement field, Replace, Replace All and close keep their state.
    void set_search_enabled(bool enabled);

    QString needle() const;
    QString replacement() const;
    bool case_sensitive() const;
    bool whole_word() const;
    bool use_regex() const;
    bool wrap_around() const;
    bool find_in_selection() const;
    bool highlight_matches() const;
    bool preserve_case() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void needleChanged(const QString& needle, bool case_sensitive, bool whole_word);
    void optionsChanged();
    // 1 forward, -1 backward.
    void findRequested(int direction);
    void replaceRequested(const QString& needle, const QString& replacement, bool case_sensitive, bool whole_word);
    void replaceAllRequested(const QString& needle, const QString& replacement, bool case_sensitive,
                             bool whole_word);
    void closeRequested();

private:
    QToolButton* make_toggle(const QString& text, const QString& tool_tip, const char* role, bool checked);
    QToolButton* make_button(const QString& tool_tip, const char* object_name);
    QToolButton* make_chevron(const QString& tool_tip);
    QPushButton* make_push_button(const QString& text, const char* role);
    // A field frame holding a new line edit and its history chevron.
    QFrame* make_field(const QString& placeholder, const char* role, const QString& chevron_tip,
                       QLineEdit** edit_out, QToolButton** chevron_out);
    QList<QToolButton*> toggles() const;

    void apply_theme();
    // Both rows' action areas as wide as the first row's contents need.
    void fit_action_areas();
    void rebuild_icons();
    void on_toggled(QToolButton* changed);
    void emit_needle_changed();
    void note_needle_edit(const QString& text);
    void commit_current();
    void push_needle();
    void cycle_history(QLineEdit* field, const QList<QString>& list, int& position, int step);
    void show_history(QToolButton* chevron, QLineEdit* field, const QList<QString>& list);

    // Toggles.
    QToolButton* regex_ = nullptr;
    QToolButton* match_case_ = nullptr;
    QToolButton* whole_word_ = nullptr;
    QToolButton* wrap_ = nullptr;
    QToolButton* in_selection_ = nullptr;
    QToolButton* highlight_all_ = nullptr;
    QToolButton* preserve_case_ = nullptr;
    // Row 1.
    QHBoxLayout* find_toggles_ = nullptr;
    QLabel* find_label_ = nullptr;
    QFrame* needle_frame_ = nullptr;
    QLineEdit* needle_edit_ = nullptr;
    QToolButton* needle_chevron_ = nullptr;
    QLabel* result_label_ = nullptr;
    QWidget* action_area_ = nullptr;  // the label and buttons at the end of each row
    QWidget* replace_action_area_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QPushButton* find_button_ = nullptr;
    QToolButton* close_ = nullptr;
    // Row 2.
    QWidget* replace_row_ = nullptr;
    QHBoxLayout* replace_toggles_ = nullptr;
    QLabel* replace_label_ = nullptr;
    QFrame* replacement_frame_ = nullptr;
    QLineEdit* replacement_edit_ = nullptr;
    QToolButton* replacement_chevron_ = nullptr;
    QPushButton* replace_button_ = nullptr;
    QPushButton* replace_all_button_ = nullptr;

    ThemeWhenShown* theming_ = nullptr;

    bool replace_visible_ = false;
    bool search_enabled_ = true;
    bool error_status_ = false;
    int needle_history_pos_ = -1;
    int replacement_history_pos_ = -1;
    QString last_needle_;
    bool cycling_history_ = false;
};

}  // namespace zun_app
