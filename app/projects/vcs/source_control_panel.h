// The source-control side panel of a window: the changed files of the
// repository of the context folder, their staging and the commit message.
//
// Stand-in: no version-control provider exists yet, so the panel shows its
// empty state (or the plain list of a refresh result) and never emits; it
// declares every signal the window connects. The source-control work fills
// it in place.
#pragma once

#include <QFont>
#include <QString>
#include <QVector>
#include <QWidget>

#include "app/projects/vcs/source_control_worker.h"

class QLabel;

namespace zun_app {

class SourceControlPanel : public QWidget {
    Q_OBJECT

public:
    explicit SourceControlPanel(QWidget* parent = nullptr);

    // Shows "no repository" in place of a list.
    void show_empty_state();
    // Shows the files of one refresh result and the branch.
    void set_changes(const QVector<ChangeItem>& items, const QString& branch);
    // The text the panel shows now (its list or its empty state).
    QString shown_text() const;
    void apply_content_font(const QFont& font);

signals:
    void openDiff(const QString& absPath, int axis);
    void stageFile(const QString& path);
    void unstageFile(const QString& path);
    void stageAll();
    void unstageAll();
    void commitRequested(const QString& message);
    void discardFile(const QString& path);
    void ignoreFile(const QString& path);
    void discardAll();

private:
    QLabel* list_ = nullptr;
};

}  // namespace zun_app
