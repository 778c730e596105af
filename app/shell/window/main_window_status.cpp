// The window's title and status strip, and the menu updaters that follow the
// current tab. Minimal for now: the title names the current document, the
// status strip and the update pill keep their look, and the Preview, Line
// Separators and Encoding items do not exist yet (each updater returns at
// once without its items).

#include "app/editor_tab/editor/editor_widget.h"
#include "app/shell/window/main_window.h"

namespace zun_app {

void MainWindow::update_title() {
    DocumentTab* tab = current_tab();
    if (tab == nullptr) {
        setWindowTitle(QStringLiteral("Zun"));
        return;
    }
    const QString name = display_name(tab) + (tab->is_dirty() ? QStringLiteral("*") : QString());
    setWindowTitle(name + QStringLiteral(" — Zun"));
}

void MainWindow::update_status_segments() {}
void MainWindow::apply_ui_fonts() {}
void MainWindow::apply_update_pill_theme() {}


void MainWindow::on_action_new_window() {
    auto* window = new MainWindow(nullptr, Folders::Empty);
    // A closed extra window goes with everything it holds.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// The update dialog comes with updates; until then nothing is ever ready.
void MainWindow::on_action_check_updates() {}

}  // namespace zun_app
