#include "app/shell/application/editor_application.h"

#include <QEvent>
#include <QFileOpenEvent>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace zun_app {

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EditorApplication::event(QEvent* event) {
    if (event->type() != QEvent::FileOpen) return QApplication::event(event);
    const auto* open = static_cast<QFileOpenEvent*>(event);
    QString path = open->file();
    if (path.isEmpty()) path = open->url().toLocalFile();
    event->accept();
    if (path.isEmpty()) return true;
    const bool first_of_burst = pending_.isEmpty();
    pending_.append(path);
    // Paths that arrive before the posted turn join the same batch.
    if (first_of_burst && released_) QTimer::singleShot(0, this, [this] { flush(); });
    return true;
}

void EditorApplication::flushPending() {
    released_ = true;
    flush();
}

void EditorApplication::flush() {
    QStringList batch = std::exchange(pending_, {});
    if (!batch.isEmpty()) emit filesOpenRequested(batch);
}

}  // namespace zun_app
