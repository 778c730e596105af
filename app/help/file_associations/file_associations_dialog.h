// The dialog that registers the program as a handler of the supported file
// types in the user's desktop, or removes that registration.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;

namespace zun_app {

class FileAssociationsDialog : public QDialog {
    Q_OBJECT

public:
    explicit FileAssociationsDialog(QWidget* parent = nullptr);

private:
    void populate_list();
    // Rewrites each row's text, marking the types registered now.
    void refresh_markers();
    QList<QString> checked_exts() const;
    void on_register();
    void on_unregister();
    // Runs `call` on the checked types and shows its outcome.
    void run(bool (*call)(const QList<QString>&, QString*), const QString& done);

    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace zun_app
