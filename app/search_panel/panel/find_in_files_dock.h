// The find-in-files side panel of a window.
//
// Stand-in: a query field only; it searches nothing and never emits its
// signals yet. The search panel issue fills it in place.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace editor {
class PluginManager;
}

namespace zun_app {

class FindInFilesDock : public QWidget {
    Q_OBJECT

public:
    FindInFilesDock(editor::PluginManager& plugins, QWidget* parent = nullptr);

    // Focuses the query field and selects its text.
    void focus_input();
    QLineEdit* query_field() const { return query_; }
    // Stops a running find-in-files search of this panel. Interim stand-in
    // (replaced by the search panel work): the panel runs no search yet, so
    // it only counts the requests.
    void cancel_search();
    int cancel_requests() const { return cancel_requests_; }

signals:
    // A hit to open; `line` is -1 when the hit has no line.
    void openFileRequested(const QString& path, int line, int column);
    void configureRulesRequested(const QString& project_file);
    // The user asked for the folders status.
    void foldersRequested();

private:
    editor::PluginManager& plugins_;
    QLineEdit* query_ = nullptr;
    int cancel_requests_ = 0;
};

}  // namespace zun_app
