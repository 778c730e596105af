#include "app/sessions/host/window_prompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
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

// `detail` as the box's informative text, never read as markup.
void set_plain_detail(QMessageBox& box, const QString& detail) {
    box.setInformativeText(detail);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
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
    prompts.warn = [](QWidget* parent, const QString& title, const QString& text, const QString& reason) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Warning, title, text, reason));
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
    };
    // Ways in ---
    prompts.ask_open = [](QWidget* parent, const QString& title, const QString& text) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Warning, title, text, QString()));
        box->setStandardButtons(QMessageBox::Open | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        return box->exec() == QMessageBox::Open;
    };
    prompts.ask_remove_recent = [](QWidget* parent, const QString& name, const QString& path) {
        std::unique_ptr<QMessageBox> box(plain_box(
            parent, QMessageBox::Warning, tr("File not found"), tr("%1 is no longer at its saved path.").arg(name),
            QString()));
        set_plain_detail(*box, path);
        box->addButton(tr("Keep in list"), QMessageBox::RejectRole);
        QPushButton* remove =
            box->addButton(tr("Remove from list"), QMessageBox::AcceptRole);
        box->setDefaultButton(remove);
        box->exec();
        return box->clickedButton() == remove;
    };
    prompts.inform = [](QWidget* parent, const QString& title, const QString& text) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Information, title, text, QString()));
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
    };
    // Projects ---
    prompts.choose_folder = [](QWidget* parent, const QString& caption, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
    };
    prompts.inform_detail = [](QWidget* parent, const QString& title, const QString& text, const QString& detail) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Information, title, text, QString()));
        set_plain_detail(*box, detail);
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
    };
    prompts.ask_text = [](QWidget* parent, const QString& title, const QString& label,
                          const QString& text) -> std::optional<QString> {
        bool accepted = false;
        const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &accepted);
        if (!accepted) return std::nullopt;
        return answer;
    };
    prompts.ask_replace_project = [](QWidget* parent, const QString& name) {
        std::unique_ptr<QMessageBox> box(plain_box(
            parent, QMessageBox::Warning, tr("Replace Project"),
            tr("%1 was saved by a newer version of Zun. Replacing it loses what this version cannot read.").arg(name),
            QString()));
        QPushButton* cancel = box->addButton(QMessageBox::Cancel);
        QPushButton* replace = box->addButton(tr("Replace"), QMessageBox::DestructiveRole);
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        box->exec();
        return box->clickedButton() == replace;
    };
    prompts.ask_defender_exclusion = [](QWidget* parent, const QStringList& folders) {
        std::unique_ptr<QMessageBox> box(plain_box(
            parent, QMessageBox::Question, tr("Exclude from Microsoft Defender"),
            tr("Microsoft Defender will not scan files in these folders. Searching them right after a restart "
               "becomes several times faster. Windows will ask for permission.\n\n%1")
                .arg(folders.join(QLatin1Char('\n'))),
            QString()));
        QPushButton* exclude = box->addButton(tr("Exclude"), QMessageBox::AcceptRole);
        QPushButton* cancel = box->addButton(QMessageBox::Cancel);
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        box->exec();
        return box->clickedButton() == exclude;
    };
    // Save and close ---
    prompts.export_file = [](QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    };
    prompts.ask_save_before_closing = [](QWidget* parent, int count) {
        std::unique_ptr<QMessageBox> box(plain_box(
            parent, QMessageBox::Warning, tr("Unsaved changes"),
            tr("%n document(s) have unsaved changes. Save before closing?", nullptr, count),
            QString()));
        box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Save);
        box->exec();
        // The clicked button, not exec's result: a box closed by the window
        // manager reports no button and so cancels.
        const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
        if (clicked == QMessageBox::Save) return Unsaved::Save;
        if (clicked == QMessageBox::Discard) return Unsaved::Discard;
        return Unsaved::Cancel;
    };
    prompts.confirm_close_unsaved = [](QWidget* parent) {
        std::unique_ptr<QMessageBox> box(plain_box(parent, QMessageBox::Question, tr("Close"),
                                                   tr("Document has unsaved changes. Close anyway?"), QString()));
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
        box->exec();
        return box->standardButton(box->clickedButton()) == QMessageBox::Yes;
    };
    prompts.refuse_save_over_tab = [](QWidget* parent, const QString& name) {
        std::unique_ptr<QMessageBox> box(plain_box(
            parent, QMessageBox::Warning, tr("Save As"),
            tr("%1 is open in another tab. Close that tab or choose another name.").arg(name), QString()));
        box->setStandardButtons(QMessageBox::Ok);
        box->exec();
    };
    return prompts;
}

WindowPrompts& WindowPrompts::current() {
    static WindowPrompts prompts = dialogs();
    return prompts;
}

}  // namespace zun_app
