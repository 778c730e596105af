#include "app/sessions/roads/open_road.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/legacy_lock.h"
#include "app/format_views/diff/diff_view.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/journal/open_journal.h"
#include "app/sessions/roads/quarantine_notices.h"
#include "app/settings_themes/settings/recent_files.h"
#include "editor/encoding/binary_gate.h"
#include "editor/io/regular_file.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

// A status notice that goes when the work it announces is over.
struct EndsWithScope {
    TabHost& host;
    QString text;
    ~EndsWithScope() { host.end_status(text); }
};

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
    if (reason == "not a regular file") return OpenRoad::tr("It is not a regular file.");
    if (reason == "cannot open: " + std::string(std::strerror(ENOENT))) return OpenRoad::tr("No such file.");
    constexpr std::string_view kCannotOpen = "cannot open: ";
    if (reason.starts_with(kCannotOpen)) return QString::fromLocal8Bit(reason.substr(kCannotOpen.size()));
    return QString::fromStdString(reason);
}

// Why a text load ended with `status`.
QString text_failure_reason(int status) {
    if (status == EditorWidget::kCannotDecode) return OpenRoad::tr("Its bytes cannot be decoded as text.");
    return OpenRoad::tr("It could not be read.");
}

OpenRoad::LoadProbe load_probe = nullptr;

}  // namespace

void OpenRoad::set_load_probe(LoadProbe probe) { load_probe = probe; }

// The codec cache ------------------------------------------------------------------

PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin* plugin, const QString& extension) {
    if (plugin == nullptr || plugin->info == nullptr) return nullptr;
    const std::string id(editor::plugin_id(*plugin));
    // A switched-off plug-in is never served, even from the cache.
    if (!plugin_manager().is_enabled(id)) return nullptr;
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

OpenRoad::OpenRoad(TabHost& host, QuarantineNotices& notices, WebPreviewHost* previews, QObject* parent)
    : QObject(parent), host_(host), notices_(notices), previews_(previews) {}

void OpenRoad::give_open_marker_to(QWidget* widget) {
    auto* tab = qobject_cast<DocumentTab*>(widget);
    if (tab == nullptr || tab->path_empty()) return;
    const QString path = text_path(tab->current_path());
    journal::OpenAttempt attempt(path, std::exchange(restored_marker_, QString()));
    hold_open_marker(attempt, path);
}

QString OpenRoad::refusal_of(const QString& path) {
    editor::RegularFile probe;
    std::string reason;
    if (probe.open(fs_path(path), &reason)) return QString();
    return open_refusal(reason);
}

// The road --------------------------------------------------------------------------

bool OpenRoad::open_file_in_tab(const QString& path, bool as_text,
                                std::optional<editor::encoding::TextEncoding> encoding) {
    if (path.isEmpty() || !host_.has_strip()) return false;
    if (!pass_quarantine_gate(path)) return false;
    const std::filesystem::path file = fs_path(path);

    if (!as_text) {
        if (const int existing = index_of_file(file); existing >= 0) {
            host_.set_current_index(existing);
            return true;
        }
    }
    // Journalled before anything of the file is read.
    journal::OpenAttempt attempt(path, opening_restored_tab_ ? std::exchange(restored_marker_, QString()) : QString());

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
    QWidget* window = host_.dialog_parent();

    if (extension == QLatin1String("pdf")) {
        auto* pdf = new PdfViewerWidget(window);
        if (!pdf->load_file(file)) {
            delete pdf;
            report_open_failure(tr("Open"), tr("Failed to open PDF: %1").arg(path));
            return false;
        }
        connect(pdf, &PdfViewerWidget::extractRequested, this, &OpenRoad::pdfExtractRequested);
        add_opened_tab(pdf, path);
        host_.connect_tab_signals(pdf);
        host_.follow_current_tab();
        record_recent(path);
        hold_marker(attempt, path);
        return true;
    }

    std::error_code size_error;
    const uint64_t size = std::filesystem::file_size(file, size_error);
    std::optional<EndsWithScope> announced;
    if (!size_error && size >= kAnnounceOpeningFrom) {
        announced.emplace(host_, tr("Opening %1…").arg(file_name_of(path)));
        host_.show_status_now(announced->text, kAnnounceOpeningMs);
    }

    if (!as_text && (extension == QLatin1String("csv") || extension == QLatin1String("tsv")) &&
        plugins.find_format_reader(extension_utf8) != nullptr) {
        auto* table = new CsvTableWidget(plugins, window);
        if (!table->load_file(file)) {
            delete table;
            report_open_failure(tr("Open"), tr("Failed to open %1").arg(path));
            return false;
        }
        connect(table, &CsvTableWidget::openAsTextRequested, this,
                [this](const QString& text_path) { open_file_in_tab(text_path, true, std::nullopt); });
        add_opened_tab(table, path);
        host_.connect_tab_signals(table);
        host_.follow_current_tab();
        record_recent(path);
        hold_marker(attempt, path);
        return true;
    }

    if (!as_text) {
        if (const editor::LoadedPlugin* reader = plugins.find_image_reader(extension_utf8)) {
            auto* image = new ImageViewerWidget(window);
            if (image->load_file(reader, file)) {
                add_opened_tab(image, path);
                host_.connect_tab_signals(image);
                host_.follow_current_tab();
                record_recent(path);
                hold_marker(attempt, path);
                return true;
            }
            delete image;
        }
    }

    DocumentTab* tab = nullptr;
    if (const editor::LoadedPlugin* reader = plugins.find_rich_reader(extension_utf8)) {
        if (PluginRichCodec* codec = rich_plugin_codec_for(reader, extension)) {
            auto* rich = new RichEditorWidget(codec, plugins, window);
            if (rich->load_file(file)) tab = rich;
            else delete rich;
        }
    }

    if (tab == nullptr) {
        bool looks_binary = false;
        if (!pass_binary_gate(path, extension, as_text, &looks_binary)) return false;
        // A question of the gate may have let another open run and end.
        attempt.rearm();
        if (load_probe != nullptr) load_probe(path);
        auto* editor = new EditorWidget(plugins, previews_, window);
        // Laid out at the size of a page first, so that the view builds its
        // rows once, for the width it will be shown at.
        if (const QSize page = host_.page_size(); page.isValid()) editor->resize(page);
        // Opened as text in spite of its bytes: saving changes none of them
        // outside the user's edits, line breaks included.
        if (looks_binary) editor->keep_line_breaks();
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
    host_.connect_tab_signals(tab);
    legacy_lock::remove_if_stale(path);
    host_.follow_current_tab();
    record_recent(path);
    hold_marker(attempt, path);
    return true;
}

void OpenRoad::hold_marker(journal::OpenAttempt& attempt, const QString& path) {
    hold_open_marker(attempt, path);
    if (opening_restored_tab_) restored_marker_ = path;
}

void OpenRoad::add_opened_tab(DocumentTab* tab, const QString& path) {
    host_.set_current_index(host_.insert_tab(-1, tab, file_name_of(path), path));
}

int OpenRoad::index_of_file(const std::filesystem::path& file) const {
    const std::filesystem::path wanted = comparable_path(file);
    for (int i = 0; i < host_.tab_count(); ++i) {
        DocumentTab* tab = host_.tab_at(i);
        // A diff tab shows the file's changes, not the file.
        if (tab == nullptr || tab->path_empty() || qobject_cast<DiffView*>(tab) != nullptr) continue;
        if (comparable_path(tab->current_path()) == wanted) return i;
    }
    return -1;
}

// The gates -------------------------------------------------------------------------

bool OpenRoad::pass_quarantine_gate(const QString& path) {
    if (!journal::is_quarantined(path)) return true;
    if (opening_restored_tab_) {
        qWarning("Skipping %s during session restore: quarantined after a previous abnormal termination",
                 qUtf8Printable(path));
        quarantine_skips_[restoring_owner_].append(path);
        return false;
    }
    const QString question = tr("On %1 the application previously terminated abnormally.\n\nOpen it anyway?");
    if (!WindowPrompts::current().ask_open(host_.dialog_parent(), tr("Open"), question.arg(file_name_of(path))))
        return false;
    journal::forget(path);
    for (QStringList& skipped : quarantine_skips_) {
        skipped.erase(std::remove_if(skipped.begin(), skipped.end(),
                                     [](const QString& other) { return !journal::is_quarantined(other); }),
                      skipped.end());
    }
    return true;
}

bool OpenRoad::pass_binary_gate(const QString& path, const QString& extension, bool as_text, bool* looks_binary) {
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
            notices_.show_binary_notice(path);
            return false;
        case editor::BinaryGateAction::AskUser:
            break;
    }
    *looks_binary = true;
    const QString question = tr("%1 looks like a binary file.\n\nOpen it as text anyway?");
    return WindowPrompts::current().ask_open(host_.dialog_parent(), tr("Open"), question.arg(file_name_of(path)));
}

// Reports, recent files and the restore's skips --------------------------------------

void OpenRoad::report_open_failure(const QString& title, const QString& text, const QString& reason) {
    if (!opening_restored_tab_) {
        WindowPrompts::current().warn(host_.dialog_parent(), title, text, reason);
        return;
    }
    const QString logged = reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + QLatin1Char(')');
    qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(logged));
}

void OpenRoad::record_recent(const QString& path) const {
    if (opening_restored_tab_) return;
    RecentFiles::instance().push(text_path(comparable_path(fs_path(path))));
}

void OpenRoad::set_opening_restored_tab(bool opening, const QString& owner) {
    opening_restored_tab_ = opening;
    restoring_owner_ = opening ? owner : QString();
}

void OpenRoad::note_quarantine_skip(const QString& path) {
    if (opening_restored_tab_) quarantine_skips_[restoring_owner_].append(path);
}

}  // namespace zun_app
