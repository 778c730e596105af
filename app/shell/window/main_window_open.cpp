// Interim stand-in (replaced by the open road work): text tabs only, with
// the open-attempt journal and the restore's silent road (no questions, no
// recent entry, quarantined files skipped and noted), but no quarantine
// question outside a restore, no binary gate and no other tab kinds.
#include <QCoreApplication>
#include <QDir>
#include <QStackedWidget>
#include <QtDebug>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/journal/journal.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/plain_text.h"
#include "app/shell/window/window_paths.h"
#include "app/shell/window/window_prompts.h"

namespace zun_app {

namespace {

// Why a load ended with `status`, in words for the user.
QString open_failure_reason(const std::filesystem::path& path, int status) {
    if (status == EditorWidget::kCannotDecode) {
        return QCoreApplication::translate("zun_app::MainWindow", "Its bytes cannot be decoded as text.");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return QCoreApplication::translate("zun_app::MainWindow", "It is not a regular file.");
    return QCoreApplication::translate("zun_app::MainWindow", "It could not be read.");
}

}  // namespace

int MainWindow::index_of_file(const std::filesystem::path& file) const {
    const std::filesystem::path wanted = comparable_path(file);
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* tab = qobject_cast<DocumentTab*>(tabs_->widget(i));
        if (tab == nullptr || tab->path_empty()) continue;
        if (comparable_path(tab->current_path()) == wanted) return i;
    }
    return -1;
}

bool MainWindow::open_file_in_tab(const QString& path, bool, std::optional<editor::encoding::TextEncoding> encoding) {
    if (path.isEmpty() || tabs_ == nullptr) return false;
    if (opening_restored_tab_ && journal::is_quarantined(path)) {
        qWarning("Skipping %s during session restore: quarantined after a previous abnormal termination",
                 qUtf8Printable(path));
        note_quarantine_skip(path);
        return false;
    }
    journal::OpenAttempt attempt(path);
    const std::filesystem::path file = std::filesystem::absolute(fs_path(path)).lexically_normal();
    if (const int existing = index_of_file(file); existing >= 0) {
        tabs_->setCurrentIndex(existing);
        return true;
    }

    auto* tab = new EditorWidget(plugin_manager(), previews_.get());
    // Laid out at the size of a page first, so that the view builds its
    // rows once, for the width it will be shown at.
    if (const auto* pages = tabs_->findChild<QStackedWidget*>()) tab->resize(pages->size());
    int status = tab->load_file(file, encoding);
    if (status == EditorWidget::kCannotDecode && encoding) status = tab->load_file(file, std::nullopt);
    if (status != EditorWidget::kLoaded) {
        delete tab;
        const QString text = tr("Failed to open %1").arg(QDir::toNativeSeparators(text_path(file)));
        if (opening_restored_tab_) {
            qWarning("%s: %s", qUtf8Printable(text), qUtf8Printable(open_failure_reason(file, status)));
        } else {
            WindowPrompts::current().warn(this, tr("Open"), text, open_failure_reason(file, status));
        }
        return false;
    }
    add_text_tab(tab, text_path(file));
    if (!opening_restored_tab_) RecentFiles::instance().push(text_path(file));
    hold_open_marker(attempt, path);
    return true;
}

void MainWindow::add_text_tab(EditorWidget* tab, const QString& path) {
    const int index = tabs_->addTab(tab, QString());
    connect_tab_signals(tab);
    refresh_tab_label(tab);
    if (!path.isEmpty()) tabs_->setTabToolTip(index, plain_tool_tip(QDir::toNativeSeparators(path)));
    tabs_->setCurrentIndex(index);
    update_title();
}

void MainWindow::give_open_marker_to(QWidget* widget) {
    auto* tab = qobject_cast<DocumentTab*>(widget);
    if (tab == nullptr || tab->path_empty()) return;
    const QString path = text_path(tab->current_path());
    journal::OpenAttempt attempt(path);
    hold_open_marker(attempt, path);
}

void MainWindow::show_quarantine_notice(const QString& path) {
    if (quarantine_banner_ == nullptr || path.endsWith(QLatin1String(".zunrec"))) return;
    notice_path_ = path;
    quarantine_banner_->show_text(tr("%1 not opened: the app crashed on it").arg(text_path(fs_path(path).filename())));
}

}  // namespace zun_app
