// The settings screen of a window. Stand-in: it shows only its Close and
// Restart buttons; the settings groups, the update request and the opening
// of files from the screen come with the settings screen itself.
#pragma once

#include <QWidget>

class QPushButton;

namespace zun_app {

class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(QWidget* parent = nullptr);

    QPushButton* close_button() const { return close_; }
    QPushButton* restart_button() const { return restart_; }

signals:
    void closeRequested();
    void restartRequested();
    void updateRequested();
    void openFileRequested(const QString& path);

private:
    QPushButton* close_ = nullptr;
    QPushButton* restart_ = nullptr;
};

}  // namespace zun_app
