// The source-control side panel of a window ("git"): a commit message box
// and button above the changed files in two sections, "STAGED CHANGES" and
// "CHANGES". It holds no repository state: the window fills it and carries
// out everything it asks for through its signals.
#pragma once

#include <QFont>
#include <QString>
#include <QVector>
#include <QWidget>

#include "app/projects/vcs/source_control_worker.h"

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace zun_app {

class ChangeListModel;
class ChangeRowDelegate;

class SourceControlPanel : public QWidget {
    Q_OBJECT

public:
    explicit SourceControlPanel(QWidget* parent = nullptr);

    // Shows the items in their two sections.
    void set_changes(const QVector<ChangeItem>& items);
    // Shows `text` in place of the list.
    void set_empty_state(const QString& text);
    // The branch of the placeholder; "main" for an empty name.
    void set_branch(const QString& name);
    void clear_message();
    int change_count() const { return staged_count_ + unstaged_count_; }
    int staged_count() const { return staged_count_; }
    int unstaged_count() const { return unstaged_count_; }
    void apply_content_font(const QFont& font);
    void apply_theme();

    // The empty state's text while it is shown, else empty.
    QString empty_state_text() const;

    // Its parts, for the window's tests and focus handling.
    QListView* list_view() const { return list_; }
    QPlainTextEdit* message_box() const { return message_; }
    QPushButton* commit_button() const { return commit_; }
    ChangeListModel* model() const { return model_; }

signals:
    void openDiff(const QString& absPath, int axis);
    void stageFile(const QString& absPath);
    void unstageFile(const QString& absPath);
    void stageAll();
    void unstageAll();
    void commitRequested(const QString& message);
    void discardFile(const QString& absPath);
    void ignoreFile(const QString& absPath);
    void discardAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update_commit_enabled();
    void do_commit();
    void show_context_menu(const QPoint& at);

    ChangeListModel* model_ = nullptr;
    ChangeRowDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QPushButton* commit_ = nullptr;
    QLabel* empty_ = nullptr;
    QString branch_ = QStringLiteral("main");
    int staged_count_ = 0;
    int unstaged_count_ = 0;
};

}  // namespace zun_app
