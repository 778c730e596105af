#include "app/shell/entry/startup_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"

namespace zun_app::entry {

namespace {

// Watches the application's paint events until the first one that paints the
// current tab's content, then writes the line on the next turn, after the
// frame has been flushed.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !window_) return false;
        QWidget* target = window_;
        if (auto* main = qobject_cast<MainWindow*>(window_.data()); main != nullptr && main->tabs() != nullptr) {
            if (QWidget* tab = main->tabs()->currentWidget()) target = tab;
        }
        if (widget != target && !target->isAncestorOf(widget)) return false;
        done_ = true;
        QTimer::singleShot(0, this, [this] {
            std::fputs(kFirstFrameLine, stderr);
            std::fflush(stderr);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        });
        return false;
    }

private:
    QPointer<QWidget> window_;
    bool done_ = false;
};

}  // namespace

void trace_first_frame(QWidget* window) {
    if (window == nullptr || !qEnvironmentVariableIsSet(kStartupTraceVariable)) return;
    QCoreApplication::instance()->installEventFilter(new FirstFrameWatch(window));
}

}  // namespace zun_app::entry
