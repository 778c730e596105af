// Interim stand-in (replaced by the open-road work): text tabs only, no quarantine or binary gate, no open-attempt journal, no PDF, table, image or rich tab kinds; failures always show a box.
//
// The window's open road: one path into one tab, or the tab that shows the
// file already.
#include <QCoreApplication>
#include <QDir>
#include <QStackedWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/rich/plugin_rich_codec.h"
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

PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin* plugin, const QString& extension) {
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<PluginRichCodec>> codecs;
    if (plugin == nullptr || plugin->info == nullptr) return nullptr;
    const std::string id(editor::plugin_id(*plugin));
    std::unique_ptr<PluginRichCodec>& codec = codecs[{id, extension.toStdString()}];
    if (!codec) codec = std::make_unique<PluginRichCodec>(*plugin, extension);
    return codec.get();
}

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
        WindowPrompts::current().warn(this, tr("Open"), tr("Failed to open %1").arg(QDir::toNativeSeparators(text_path(file))),
                                      open_failure_reason(file, status));
        return false;
    }
    add_text_tab(tab, text_path(file));
    record_recent(text_path(file));
    return true;
}

void MainWindow::add_text_tab(EditorWidget* tab, const QString& path) {
    const int index = tabs_->addTab(tab, QString());
    tabs_->setCurrentIndex(index);
    connect_tab_signals(tab);
    refresh_tab_label(tab);
    if (!path.isEmpty()) tabs_->setTabToolTip(index, plain_tool_tip(QDir::toNativeSeparators(path)));
    update_line_separators_menu();
    update_encoding_menu();
    update_title();
    update_status_segments();
}

void MainWindow::report_open_failure(const QString& title, const QString& text) {
    WindowPrompts::current().warn(this, title, text, QString());
}

void MainWindow::record_recent(const QString& path) const { RecentFiles::instance().push(path); }

}  // namespace zun_app
