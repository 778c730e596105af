// Opening a file in a tab: the one road every way of opening ends in. It
// picks the tab kind the file calls for, guards against files that crashed
// the program before (the quarantine gate) and against binary files shown
// as text by accident (the binary gate), and journals the attempt so that a
// crash while the file opens, or in its first seconds on show, quarantines
// it at the next start.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/legacy_lock.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/projects/project/project_paths.h"
#include "app/sessions/banner/quarantine_banner.h"
#include "app/sessions/journal/open_journal.h"
#include "app/settings_themes/settings/recent_files.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/plain_text.h"
#include "app/shell/window/window_paths.h"
#include "app/shell/window/window_prompts.h"
#include "editor/encoding/binary_gate.h"
#include "editor/io/regular_file.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

QString file_name_of(const QString& path) { return QFileInfo(path).fileName(); }

// The extension as the file system defines it (from the last dot of the
// name; none for a name without a dot or whose only dot leads), without the
// dot, in lower case.
QString extension_of(const QString& path) {
    const std::string extension = fs_path(path).filename().extension().string();
    return extension.size() > 1 ? QString::fromUtf8(extension.c_str() + 1).toLower() : QString();
}

// Why a file could not be opened at all, in words for the user.
QString open_refusal(const std::string& reason) {
    if (reason == "not a regular file") return MainWindow::tr("It is not a regular file.");
    constexpr std::string_view kCannotOpen = "cannot open: ";
    if (reason.starts_with(kCannotOpen)) return QString::fromLocal8Bit(reason.substr(kCannotOpen.size()));
    return QString::fromStdString(reason);
}

// Why a text load ended with `status`.
QString text_failure_reason(int status) {
    if (status == EditorWidget::kCannotDecode) return MainWindow::tr("Its bytes cannot be decoded as text.");
    return MainWindow::tr("It could not be read.");
}

#ifdef ZUN_TEST_HOOKS
// Test builds only: the program dies inside the load of a file whose name
// ends with $ZUN_TEST_CRASH_ON_OPEN, as a crash in a reader would.
void crash_hook(const QString& path) {
    const QString suffix = qEnvironmentVariable("ZUN_TEST_CRASH_ON_OPEN");
    if (!suffix.isEmpty() && path.endsWith(suffix)) ::raise(SIGKILL);
}
#else
void crash_hook(const QString&) {}
#endif

}  // namespace

// The codec cache ------------------------------------------------------------------

PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin* plugin, const QString& extension) {
    if (plugin == nullptr || plugin->info == nullptr) return nullptr;
    const std::string id(editor::plugin_id(*plugin));
    // A switched-off plug-in is never served, even from the cache.
    if (!MainWindow::plugin_manager().is_enabled(id)) return nullptr;
    // Keyed by plug-in and extension: two plug-ins claiming one extension
    // (one of them switched off later) each keep their own codec.
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<PluginRichCodec>> cache;
    std::unique_ptr<PluginRichCodec>& slot = cache[{id, extension.toStdString()}];
    // A plug-in loaded again has a new descriptor; the old codec points at
    // the one that went.
    if (slot == nullptr || slot->plugin() != plugin) slot = std::make_unique<PluginRichCodec>(plugin, extension);
    return slot.get();
}

// The journal entry of an opened file ----------------------------------------------

void hold_open_marker(journal::OpenAttempt& attempt, const QString& path) {
    attempt.released = true;
    // On the application, not the window: closing the window must not cancel it.
    QTimer::singleShot(kOpenMarkerHoldMs, Qt::CoarseTimer, qApp, [path] { journal::clear_pending(path); });
}

void MainWindow::give_open_marker_to(QWidget* widget) {
    auto* tab = qobject_cast<DocumentTab*>(widget);
    if (tab == nullptr || tab->path_empty()) return;
    const QString path = text_path(tab->current_path());
    journal::OpenAttempt attempt(path);
    hold_open_marker(attempt, path);
}

// The road --------------------------------------------------------------------------

bool MainWindow::open_file_in_tab(const QString& path, bool as_text,
                                  std::optional<editor::encoding::TextEncoding> encoding) {
    if (path.isEmpty() || tabs_ == nullptr) return false;
    if (!pass_quarantine_gate(path)) return false;
    const std::filesystem::path file = fs_path(path);

    if (!as_text) {
        if (const int existing = index_of_file(file); existing >= 0) {
            tabs_->setCurrentIndex(existing);
            return true;
        }
    }
    // Journalled before anything of the file is read.
    journal::OpenAttempt attempt(path);

    // Only a regular file is read: a FIFO or device would block or never end.
    {
        editor::RegularFile probe;
        std::string reason;
        if (!probe.open(file, &reason)) {
            report_open_failure(tr("Open"), tr("Failed to open %1").arg(path), open_refusal(reason));
            return false;
        }
    }

    const QString extension = extension_of(path);
    const std::string extension_utf8 = extension.toStdString();
    editor::PluginManager& plugins = plugin_manager();

    if (extension == QLatin1String("pdf")) {
        auto* pdf = new PdfViewerWidget(this);
        if (!pdf->load_file(file)) {
            delete pdf;
            report_open_failure(tr("Open"), tr("Failed to open PDF: %1").arg(path));
            return false;
        }
        connect(pdf, &PdfViewerWidget::extractRequested, this, &MainWindow::on_pdf_extract);
        add_opened_tab(pdf, path);
        connect_tab_signals(pdf);
        update_export_pdf_action();
        record_recent(path);
        hold_open_marker(attempt, path);
        return true;
    }

    std::error_code size_error;
    const uint64_t size = std::filesystem::file_size(file, size_error);
    if (!size_error && size >= kAnnounceOpeningFrom) {
        statusBar()->showMessage(tr("Opening %1…").arg(file_name_of(path)), kAnnounceOpeningMs);
        statusBar()->repaint();
    }

    if (!as_text && (extension == QLatin1String("csv") || extension == QLatin1String("tsv")) &&
        plugins.find_format_reader(extension_utf8) != nullptr) {
        auto* table = new CsvTableWidget(plugins, this);
        if (!table->load_file(file)) {
            delete table;
            report_open_failure(tr("Open"), tr("Failed to open %1").arg(path));
            return false;
        }
        connect(table, &CsvTableWidget::openAsTextRequested, this,
                [this](const QString& text_path) { open_file_in_tab(text_path, true, std::nullopt); });
        add_opened_tab(table, path);
        connect_tab_signals(table);
        update_status_segments();
        record_recent(path);
        hold_open_marker(attempt, path);
        return true;
    }

    if (!as_text) {
        if (const editor::LoadedPlugin* reader = plugins.find_image_reader(extension_utf8)) {
            auto* image = new ImageViewerWidget(this);
            if (image->load_file(reader, file)) {
                add_opened_tab(image, path);
                connect_tab_signals(image);
                update_status_segments();
                record_recent(path);
                hold_open_marker(attempt, path);
                return true;
            }
            delete image;
        }
    }

    DocumentTab* tab = nullptr;
    if (const editor::LoadedPlugin* reader = plugins.find_rich_reader(extension_utf8)) {
        if (PluginRichCodec* codec = rich_plugin_codec_for(reader, extension)) {
            auto* rich = new RichEditorWidget(codec, plugins, this);
            if (rich->load_file(file)) tab = rich;
            else delete rich;
        }
    }

    if (tab == nullptr) {
        if (!pass_binary_gate(path, extension, as_text)) return false;
        // A question of the gate may have let another open run and end.
        attempt.rearm();
        crash_hook(path);
        auto* editor = new EditorWidget(plugins, previews_.get(), this);
        // Laid out at the size of a page first, so that the view builds its
        // rows once, for the width it will be shown at.
        if (const auto* pages = tabs_->findChild<QStackedWidget*>()) editor->resize(pages->size());
        int status = editor->load_file(file, encoding);
        if (status == EditorWidget::kCannotDecode && encoding) {
            qWarning("open: %s cannot be read as %s - detecting", qUtf8Printable(path),
                     std::string(editor::encoding::to_id(*encoding)).c_str());
            status = editor->load_file(file, std::nullopt);
        }
        if (status != EditorWidget::kLoaded) {
            delete editor;
            report_open_failure(tr("Open"), tr("Failed to open %1").arg(path), text_failure_reason(status));
            return false;
        }
        tab = editor;
    }

    add_opened_tab(tab, path);
    connect_tab_signals(tab);
    legacy_lock::remove_if_stale(path);
    update_line_separators_menu();
    update_encoding_menu();
    update_status_segments();
    record_recent(path);
    hold_open_marker(attempt, path);
    return true;
}

void MainWindow::add_opened_tab(DocumentTab* tab, const QString& path) {
    const int index = tabs_->addTab(tab, file_name_of(path));
    tabs_->setTabToolTip(index, plain_tool_tip(QDir::toNativeSeparators(path)));
    tabs_->setCurrentIndex(index);
}

// Kept for the untitled tabs of New; opened files go through add_opened_tab.
void MainWindow::add_text_tab(DocumentTab* tab, const QString& path) {
    const int index = tabs_->addTab(tab, QString());
    connect_tab_signals(tab);
    refresh_tab_label(tab);
    if (!path.isEmpty()) tabs_->setTabToolTip(index, plain_tool_tip(QDir::toNativeSeparators(path)));
    tabs_->setCurrentIndex(index);
    update_title();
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

// The gates -------------------------------------------------------------------------

bool MainWindow::pass_quarantine_gate(const QString& path) {
    if (!journal::is_quarantined(path)) return true;
    if (opening_restored_tab_) {
        qWarning("Skipping %s during session restore: quarantined after a previous abnormal termination",
                 qUtf8Printable(path));
        quarantine_skips_[restoring_owner_].append(path);
        return false;
    }
    const QString question = tr("On %1 the application previously terminated abnormally.\n\nOpen it anyway?");
    if (!WindowPrompts::current().ask_open(this, tr("Open"), question.arg(file_name_of(path)))) return false;
    journal::forget(path);
    for (QStringList& skipped : quarantine_skips_) {
        skipped.erase(std::remove_if(skipped.begin(), skipped.end(),
                                     [](const QString& other) { return !journal::is_quarantined(other); }),
                      skipped.end());
    }
    return true;
}

bool MainWindow::pass_binary_gate(const QString& path, const QString& extension, bool as_text) {
    const bool claimed = plugin_manager().find_format_reader(extension.toStdString()) != nullptr;
    editor::RegularFile file;
    if (!file.open(fs_path(path), nullptr)) return true;
    std::string head(editor::kBinarySniffBytes, '\0');
    size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::pread(file.fd(), head.data() + filled, head.size() - filled, static_cast<off_t>(filled));
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    head.resize(filled);
    file.close();

    switch (editor::binary_gate_action(opening_restored_tab_, as_text, claimed, head)) {
        case editor::BinaryGateAction::OpenAsText:
            return true;
        case editor::BinaryGateAction::Skip:
            qWarning("Skipping %s during session restore: looks binary and no format plugin claims it",
                     qUtf8Printable(path));
            show_binary_notice(path);
            return false;
        case editor::BinaryGateAction::AskUser:
            break;
    }
    const QString question = tr("%1 looks like a binary file.\n\nOpen it as text anyway?");
    return WindowPrompts::current().ask_open(this, tr("Open"), question.arg(file_name_of(path)));
}

// Reports, recent files and notices --------------------------------------------------

void MainWindow::report_open_failure(const QString& title, const QString& text, const QString& reason) {
    if (!opening_restored_tab_) {
        WindowPrompts::current().warn(this, title, text, reason);
        return;
    }
    const QString logged = reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + QLatin1Char(')');
    qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(logged));
}

void MainWindow::record_recent(const QString& path) const {
    if (opening_restored_tab_) return;
    RecentFiles::instance().push(text_path(comparable_path(fs_path(path))));
}

void MainWindow::show_quarantine_notice(const QString& path) { show_quarantine_notice(QStringList{path}); }

void MainWindow::show_quarantine_notice(const QStringList& paths) {
    if (quarantine_banner_ == nullptr) return;
    QStringList shown;
    QStringList names;
    for (const QString& path : paths) {
        // A recovery record being reopened has its own notice.
        if (path.endsWith(QLatin1String(".zunrec"))) continue;
        shown.append(path);
        names.append(file_name_of(path));
    }
    if (shown.isEmpty()) return;
    notice_path_ = shown.first();
    if (shown.size() == 1) quarantine_banner_->showSkipped(names.first());
    else quarantine_banner_->showSkippedSeveral(names.join(QStringLiteral(", ")));
}

void MainWindow::show_binary_notice(const QString& path) {
    if (quarantine_banner_ == nullptr) return;
    notice_path_ = path;
    quarantine_banner_->showSkippedBinary(file_name_of(path));
}

void MainWindow::retract_stale_notice() {
    if (quarantine_banner_ == nullptr || !quarantine_banner_->showing() || tabs_ == nullptr || tabs_->count() == 0)
        return;
    for (int i = 0; i < tabs_->count(); ++i) {
        auto* tab = qobject_cast<DocumentTab*>(tabs_->widget(i));
        if (tab == nullptr || tab->path_empty()) continue;
        if (same_path(text_path(tab->current_path()), notice_path_)) {
            quarantine_banner_->hideBanner();
            return;
        }
    }
}

void MainWindow::set_opening_restored_tab(bool opening, const QString& owner) {
    opening_restored_tab_ = opening;
    restoring_owner_ = opening ? owner : QString();
}

}  // namespace zun_app
