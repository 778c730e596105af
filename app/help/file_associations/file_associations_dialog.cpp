#include "app/help/file_associations/file_associations_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/help/file_associations/file_assoc.h"
#include "app/help/file_associations/supported_file_types.h"

namespace zun_app {

namespace {

constexpr int kExtensionRole = Qt::UserRole;
constexpr int kDescriptionRole = Qt::UserRole + 1;
const QString kFailureStyle = QStringLiteral("color: #d33;");

}  // namespace

FileAssociationsDialog::FileAssociationsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("File Associations"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("The application will register as a handler for the selected file types (the «Open "
                                "with» item). This does not replace the current default application — you can set "
                                "Zun as default in your desktop's settings."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    list_ = new QListWidget(this);
    layout->addWidget(list_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("fileAssociationsStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* register_button = buttons->addButton(tr("Register"), QDialogButtonBox::AcceptRole);
    register_button->setDefault(true);
    QPushButton* remove_button = buttons->addButton(tr("Remove Associations"), QDialogButtonBox::DestructiveRole);
    QPushButton* close_button = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    connect(register_button, &QPushButton::clicked, this, &FileAssociationsDialog::on_register);
    connect(remove_button, &QPushButton::clicked, this, &FileAssociationsDialog::on_unregister);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    populate_list();
}

void FileAssociationsDialog::populate_list() {
    for (const SupportedFileType& type : supported_file_types()) {
        auto* item = new QListWidgetItem(list_);
        item->setData(kExtensionRole, type.extension);
        item->setData(kDescriptionRole, type.description);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    refresh_markers();
}

void FileAssociationsDialog::refresh_markers() {
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const QString extension = item->data(kExtensionRole).toString();
        QString text = QStringLiteral(".%1 — %2").arg(extension, item->data(kDescriptionRole).toString());
        if (file_assoc::is_registered(extension)) text += tr(" · registered");
        item->setText(text);
    }
}

QList<QString> FileAssociationsDialog::checked_exts() const {
    QList<QString> extensions;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->checkState() == Qt::Checked)
            extensions.append(list_->item(row)->data(kExtensionRole).toString());
    return extensions;
}

void FileAssociationsDialog::run(bool (*call)(const QList<QString>&, QString*), const QString& done) {
    const QList<QString> extensions = checked_exts();
    if (extensions.isEmpty()) {
        status_->setStyleSheet(kFailureStyle);
        status_->setText(tr("Select at least one type."));
        return;
    }
    QString error;
    if (call(extensions, &error)) {
        status_->setStyleSheet(QString());
        status_->setText(done.contains(QLatin1String("%1")) ? done.arg(extensions.size()) : done);
    } else {
        status_->setStyleSheet(kFailureStyle);
        status_->setText(error);
    }
    refresh_markers();
}

void FileAssociationsDialog::on_register() { run(&file_assoc::register_types, tr("Done: %1 types registered.")); }

void FileAssociationsDialog::on_unregister() { run(&file_assoc::unregister_types, tr("Associations removed.")); }

}  // namespace zun_app
