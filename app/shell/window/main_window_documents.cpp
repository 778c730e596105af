// The roads that open, save and close documents in a window.
//
// Stand-in for the documents subsystem, text tabs only: every file opens in
// a text editor tab (no quarantine or binary gate, no open-attempt journal,
// no other tab kinds), the saved tab lists and recovery records are not
// kept, autosave never runs, and dropped local files and folders open like
// any other path. The
// documents issue replaces these members in place.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/project/project_file.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/restart/app_restart.h"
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

DocumentTab* MainWindow::current_tab() const {
    return tabs_ == nullptr ? nullptr : qobject_cast<DocumentTab*>(tabs_->currentWidget());
}

EditorWidget* MainWindow::current_editor() const {
    return tabs_ == nullptr ? nullptr : qobject_cast<EditorWidget*>(tabs_->currentWidget());
}

QString MainWindow::display_name(const DocumentTab* tab) const {
    if (tab == nullptr) return tr("[Untitled]");
    if (!tab->path_empty()) {
        const QString name = text_path(tab->current_path().filename());
        if (!name.isEmpty()) return name;
    }
    if (!tab->title.isEmpty()) return tab->title;
    return tr("[Untitled]");
}

void MainWindow::open_path(const QString& path) {
    if (path.isEmpty()) return;
    if (project::is_project_file(path)) {
        open_project(path);
        return;
    }
    if (QFileInfo(path).isDir()) {
        if (folders_ != nullptr) folders_->add_root(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        return;
    }
    open_file_in_tab(path, false, std::nullopt);
}

void MainWindow::open_paths(const QStringList& paths) {
    for (const QString& path : paths) open_path(path);
}

void MainWindow::handle_external_open(const QStringList& paths) {
    open_paths(paths);
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::open_recent(const QString& path) { open_path(path); }

int MainWindow::index_of_file(const std::filesystem::path& file) const {
    const std::filesystem::path wanted = comparable_path(file);
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* tab = qobject_cast<DocumentTab*>(tabs_->widget(i));
        if (tab == nullptr || tab->path_empty()) continue;
        if (comparable_path(tab->current_path()) == wanted) return i;
    }
    return -1;
}

void MainWindow::open_file_in_tab(const QString& path, bool, std::optional<editor::encoding::TextEncoding> encoding) {
    if (path.isEmpty() || tabs_ == nullptr) return;
    const std::filesystem::path file = std::filesystem::absolute(fs_path(path)).lexically_normal();
    if (const int existing = index_of_file(file); existing >= 0) {
        tabs_->setCurrentIndex(existing);
        return;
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
        return;
    }
    add_text_tab(tab, text_path(file));
    RecentFiles::instance().push(text_path(file));
}

void MainWindow::add_text_tab(EditorWidget* tab, const QString& path) {
    const int index = tabs_->addTab(tab, QString());
    connect_tab_signals(tab);
    refresh_tab_label(tab);
    if (!path.isEmpty()) tabs_->setTabToolTip(index, plain_tool_tip(QDir::toNativeSeparators(path)));
    tabs_->setCurrentIndex(index);
    update_title();
}

void MainWindow::refresh_tab_label(DocumentTab* tab) {
    const int index = tabs_ == nullptr ? -1 : tabs_->indexOf(tab);
    if (index < 0) return;
    const bool dirty = tab->is_dirty();
    tabs_->setTabText(index, display_name(tab) + (dirty ? QStringLiteral("*") : QString()));
    tabs_->setTabToolTip(index, tab->path_empty() ? QString()
                                                   : plain_tool_tip(QDir::toNativeSeparators(text_path(tab->current_path()))));
    tabs_->tabBar()->setTabData(index, dirty);
}

void MainWindow::connect_tab_signals(DocumentTab* tab) {
    connect(tab, &DocumentTab::dirtyChanged, this, [this, tab] {
        refresh_tab_label(tab);
        if (tab == current_tab()) update_title();
    });
    connect(tab, &DocumentTab::pathChanged, this, [this, tab] {
        refresh_tab_label(tab);
        if (tab == current_tab()) {
            update_title();
            update_preview_action();
            update_status_segments();
        }
    });
    auto* editor = qobject_cast<EditorWidget*>(tab);
    if (editor == nullptr) return;
    connect(editor, &EditorWidget::statusMessage, this, [this](const QString& text) { statusBar()->showMessage(text, 4000); });
    connect(editor, &EditorWidget::recoveryDiscarded, this, [this, tab] { recovery_->discard(tab); });
    connect(editor, &EditorWidget::previewModeChanged, this, &MainWindow::update_preview_action);
    connect_status_signals(editor);
    connect(editor, &EditorWidget::lspSync, this, [this](int kind, const QString& path, const QString& text) {
        if (lsp_ == nullptr || !lsp_->running()) return;
        if (kind == EditorWidget::kLspClosed) lsp_->document_closed(path);
        else if (kind == EditorWidget::kLspChanged) lsp_->document_changed(path, text);
        else if (kind == EditorWidget::kLspOpened) lsp_->document_opened(path, text);
    });
    // Text goes out only for a file the running server takes.
    editor->set_lsp_wanted([this](const QString& path) { return lsp_ != nullptr && lsp_->running() && lsp_->handles(path); });
    if (lsp_ != nullptr && lsp_->running()) {
        if (discover_compile_commands_dir().isEmpty()) ensure_project_config(false);
        editor->resync_lsp();
    }
    update_preview_action();
}

void MainWindow::on_action_new() {
    if (tabs_ == nullptr) return;
    auto* tab = new EditorWidget(plugin_manager(), previews_.get());
    tab->start_new_document(editor::encoding::TextEncoding::Utf8);
    add_text_tab(tab, QString());
}

void MainWindow::on_action_open_file() {
    const QString path = WindowPrompts::current().open_file(this, tr("Open File"), QString());
    if (!path.isEmpty()) open_file_in_tab(path, false, std::nullopt);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    open_paths(paths);
}

// Session and recovery: not kept yet.
void MainWindow::persist_session_tabs() {}
void MainWindow::retract_stale_notice() {}
void MainWindow::autosave_now() {}
void MainWindow::sync_autosave_timer() {
    if (autosave_timer_ != nullptr) autosave_timer_->stop();
}
void MainWindow::note_project_policy(const QString&, const QJsonObject&) {}

}  // namespace zun_app
