#include "app/format_views/placeholder/placeholder_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/io/atomic_file_writer.h"
#include "editor/io/regular_file.h"

namespace zun_app {

PlaceholderTab::PlaceholderTab(QWidget* parent) : DocumentTab(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(12);
    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    column_->addStretch(1);
    column_->addWidget(message_);
    column_->addStretch(1);
}

bool PlaceholderTab::read_regular(const std::filesystem::path& path, std::string& bytes) {
    editor::RegularFile file;
    if (!file.open(path, &failure_reason_) || !file.read_all(bytes, &failure_reason_)) return false;
    failure_reason_.clear();
    return true;
}

bool PlaceholderTab::save_as(const std::filesystem::path& target) {
    std::string bytes;
    if (path_.empty() || !read_regular(path_, bytes)) return false;
    editor::AtomicFileWriter writer;
    if (!writer.open(target) || !writer.write(bytes) || !writer.commit()) return false;
    set_path(target);
    return true;
}

void PlaceholderTab::set_path(const std::filesystem::path& path) {
    if (path == path_) return;
    path_ = path;
    emit pathChanged();
}

void PlaceholderTab::show_message(const QString& text) { message_->setText(text); }

QString PlaceholderTab::message() const { return message_->text(); }

QPushButton* PlaceholderTab::add_action(const QString& text) {
    auto* button = new QPushButton(text, this);
    column_->insertWidget(column_->count() - 1, button, 0, Qt::AlignHCenter);
    return button;
}

}  // namespace zun_app
