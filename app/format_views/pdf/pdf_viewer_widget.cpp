#include "app/format_views/pdf/pdf_viewer_widget.h"

#include <QFile>
#include <QPushButton>

#include "editor/io/regular_file.h"

#include <unistd.h>

namespace zun_app {

PdfViewerWidget::PdfViewerWidget(QWidget* parent) : PlaceholderTab(parent) {
    connect(add_action(tr("Extract Text")), &QPushButton::clicked, this, [this] {
        if (!path_empty()) emit extractRequested(QFile::decodeName(current_path().c_str()));
    });
}

bool PdfViewerWidget::load_file(const std::filesystem::path& path) {
    editor::RegularFile file;
    if (!file.open(path, &failure_reason_)) return false;
    char head[5] = {};
    if (::pread(file.fd(), head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
        std::string_view(head, sizeof head) != "%PDF-") {
        failure_reason_ = "no PDF signature";
        return false;
    }
    failure_reason_.clear();
    set_path(path);
    show_message(tr("%1: the pages of a PDF are not shown yet.").arg(QFile::decodeName(path.filename().c_str())));
    return true;
}

}  // namespace zun_app
