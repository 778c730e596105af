// Interim stand-in (replaced by the open road work): a plain notice bar with
// a label, Restore Anyway and Dismiss; no theme colours, and only the
// skipped-recovery notice besides a plain text.
//
// The notice bar above the tab strip for files and unsaved changes that were
// not opened because they crashed the program before.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace zun_app {

class QuarantineBanner : public QWidget {
    Q_OBJECT

public:
    explicit QuarantineBanner(QWidget* parent = nullptr);

    // "Unsaved changes to %1 not restored: the app crashed on them", with
    // Restore Anyway.
    void showSkippedRecovery(const QString& name);
    void show_text(const QString& text);
    void hideBanner();
    bool showing() const { return showing_; }
    QString text() const;
    QPushButton* restore_button() const { return restore_; }

signals:
    void restoreRequested();

private:
    QLabel* label_ = nullptr;
    QPushButton* restore_ = nullptr;
    bool showing_ = false;
};

}  // namespace zun_app
