// The keys and presses the panel takes from its query field, result list
// and the list's viewport.
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/results/search_result_delegate.h"
#include "app/search_panel/results/search_result_model.h"

namespace zun_app {

bool FindInFilesDock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == query_ && type == QEvent::KeyPress) {
        if (key_in_query(static_cast<QKeyEvent*>(event))) return true;
    } else if (watched == results_ && type == QEvent::KeyPress) {
        if (key_in_results(static_cast<QKeyEvent*>(event))) return true;
    } else if (results_ != nullptr && watched == results_->viewport()) {
        if (type == QEvent::Resize) {
            update_sticky();
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            if (press_on_results(static_cast<QMouseEvent*>(event))) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Escape stops a running search; while idle the field's owners see it.
bool FindInFilesDock::key_in_query(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || !running_) return false;
    stop_search();
    return true;
}

// Return opens the current hit (or folds its file); Escape takes back a
// selection, and without one it goes on.
bool FindInFilesDock::key_in_results(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!results_->currentIndex().isValid()) return false;
        activate_row(results_->currentIndex());
        return true;
    }
    if (event->key() != Qt::Key_Escape) return false;
    QItemSelectionModel* selection = results_->selectionModel();
    if (selection == nullptr || !selection->hasSelection()) return false;
    selection->clear();
    return true;
}

// A left press on a file row's chevron folds or unfolds the file; every
// press counts, so a double click folds and unfolds.
bool FindInFilesDock::press_on_results(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = results_->indexAt(at);
    if (!index.isValid() || index.data(SearchResultModel::KindRole).toInt() != 0) return false;
    if (!SearchResultDelegate::hits_chevron(results_->visualRect(index), at)) return false;
    results_->setCurrentIndex(index);
    model_->toggle_collapsed(index.row());
    return true;
}

}  // namespace zun_app
