#include "app/shell/window/window_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace zun_app {

namespace {

// Texts from outside (file names) are never read as markup.
// The reason goes into the same plain-text label, after a blank line.
QMessageBox* plain_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                       const QString& reason) {
    auto* box = new QMessageBox(icon, title, QString(), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason);
    return box;
}

}  // namespace

WindowPrompts WindowPrompts::dialogs() {
    WindowPrompts prompts;
    prompts.open_file = [](QWidget* parent, const QString& caption, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, caption, folder);
    };
    prompts.save_file = [](QWidget* parent, const QString& caption, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, caption, suggested);
    };
    prompts.ask_unsaved = [](QWidget* parent, const QString& name) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Warning, QCoreApplication::translate("zun_app::MainWindow", "Unsaved changes"),
                                                   QCoreApplication::translate("zun_app::MainWindow", "Save changes to %1?").arg(name), QString()));
        box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Save);
        switch (box->exec()) {
            case QMessageBox::Save:
                return Unsaved::Save;
            case QMessageBox::Discard:
                return Unsaved::Discard;
            default:
                return Unsaved::Cancel;
        }
    };
    prompts.warn = [](QWidget* parent, const QString& title, const QString& text, const QString& reason) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Warning, title, text, reason));
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
    };
    prompts.ask_open = [](QWidget* parent, const QString& text) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Warning,
                                                   QCoreApplication::translate("zun_app::MainWindow", "Open"), text, QString()));
        QPushButton* open = box->addButton(QCoreApplication::translate("zun_app::MainWindow", "Open"), QMessageBox::AcceptRole);
        box->addButton(QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        box->exec();
        return box->clickedButton() == open;
    };
    return prompts;
}

WindowPrompts& WindowPrompts::current() {
    static WindowPrompts prompts = dialogs();
    return prompts;
}

}  // namespace zun_app
