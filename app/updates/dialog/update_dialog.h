// The modal dialog behind Help > Check for Updates…: the update service's
// state in one line, a progress bar while downloading, and up to two
// buttons for the next step. It holds no update logic of its own.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zun_app::updates {

class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    // Starts a manual check when the service is idle, up to date or failed.
    explicit UpdateDialog(QWidget* parent = nullptr);

    // Texts, buttons and progress bar from the service's state.
    void sync();
    // Cancels a check or download in flight, then closes; a ready update
    // stays ready.
    void reject() override;

signals:
    // The user chose to install the downloaded update.
    void installRequested();

private:
    void install_step();

    QLabel* text_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* primary_ = nullptr;
    QPushButton* secondary_ = nullptr;
};

}  // namespace zun_app::updates
