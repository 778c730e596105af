// The process's application object. Besides being the QApplication it takes
// the operating system's requests to open documents (file-open events),
// which can come before the main window exists: their paths are queued
// until start-up releases the object, then handed over one batch per burst.
#pragma once

#include <QApplication>
#include <QStringList>

namespace zun_app {

class EditorApplication : public QApplication {
    Q_OBJECT

public:
    EditorApplication(int& argc, char** argv);

    // Releases the object (for the rest of the process) and hands over what
    // is pending; emits nothing when nothing is.
    void flushPending();

signals:
    // A non-empty list of local paths in arrival order, on the GUI thread.
    void filesOpenRequested(const QStringList& paths);

protected:
    bool event(QEvent* event) override;

private:
    // Hands over what is pending.
    void flush();

    QStringList pending_;
    bool released_ = false;
};

}  // namespace zun_app
