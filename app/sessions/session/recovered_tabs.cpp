// Tabs reopened from recovery records: the records a session names, the
// orphan records no session names, and the one held back because it crashed
// the program before. A record this road cannot or may not use stays on disk
// with one "recovery: " line in the log.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <utility>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/projects/project/open_projects.h"
#include "app/projects/project/project_paths.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/journal/open_journal.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/recovery_store.h"
#include "app/sessions/roads/open_road.h"
#include "app/sessions/roads/quarantine_notices.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "editor/encoding/text_encoding.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/recovery/recovery_record.h"

namespace zun_app {

namespace {

QString record_path_of(const editor::recovery::Record& record) { return QString::fromStdString(record.path); }

bool is_regular_file(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool inside_folder(const QString& file, const QString& folder) {
    return same_path(QFileInfo(file).absolutePath(), folder);
}

}  // namespace

void SessionRestorer::queue_orphans() {
    const QList<OrphanScan> scans = std::exchange(orphan_scans_, {});
    QSet<QString> queued;
    for (const OrphanScan& scan : scans) {
        for (const QString& id : recovery_store::orphans(scan.folder, scan.named_ids)) {
            if (queued.contains(id)) continue;
            const QString file = recovery_store::file_for(scan.folder, id);
            const editor::recovery::ReadResult read = editor::recovery::read(QFile::encodeName(file).toStdString());
            if (read.status != editor::recovery::kReadOk) {
                qWarning("recovery: orphan %s cannot be read (error %d); left as it is", qUtf8Printable(file),
                         static_cast<int>(read.status));
                continue;
            }
            const QString path = record_path_of(read.record);
            const bool untitled = path.isEmpty() || session::is_recovery_key(path);
            if (!scan.owner.isEmpty() && !path.isEmpty() && reach_of(scan.owner, path) == 0) {
                const QString owner = session::is_recovery_key(path) ? QString() : projects_.owner_of(path);
                if (!same_path(owner, scan.owner)) {
                    qWarning("recovery: orphan %s names a path outside the project; left as it is", qUtf8Printable(file));
                    continue;
                }
            }
            queued.insert(id);
            orphan_record_files_.insert(id, file);
            session::TabRecord record;
            record.path = path;
            record.recovery = id;
            record.title = QString::fromStdString(read.record.title);
            restore_queue_.append({record, untitled ? QString() : projects_.owner_of(path)});
        }
    }
}

DocumentTab* SessionRestorer::restore_recovered_tab(const session::QueuedTab& queued, const QString& record_file) {
    const QString& path = queued.record.path;
    if (!queued.owner.isEmpty() && !path.isEmpty() && reach_of(queued.owner, path) != 0) {
        qWarning("recovery: %s names a path this system cannot reach; left as it is", qUtf8Printable(path));
        return nullptr;
    }
    std::optional<editor::encoding::TextEncoding> encoding;
    if (!queued.record.encoding.isEmpty()) encoding = editor::encoding::from_id(queued.record.encoding.toStdString());

    DocumentTab* tab = nullptr;
    if (!path.isEmpty() && is_regular_file(path)) {
        if (!road_.open_file_in_tab(path, false, encoding)) return nullptr;
        tab = host_.current_tab();
        if (tab == nullptr || tab->path_empty() || !same_path(text_path(tab->current_path()), path)) return nullptr;
        if (qobject_cast<EditorWidget*>(tab) == nullptr && qobject_cast<RichEditorWidget*>(tab) == nullptr) {
            qWarning("recovery: %s did not open in an editor; %s left as it is", qUtf8Printable(path), qUtf8Printable(record_file));
            return tab;
        }
    }

    const editor::recovery::ReadResult read = editor::recovery::read(QFile::encodeName(record_file).toStdString());
    if (read.status != editor::recovery::kReadOk) {
        qWarning("recovery: %s cannot be read (error %d); left as it is", qUtf8Printable(record_file),
                 static_cast<int>(read.status));
        return tab;
    }
    // The record must be about the queued document: a record applied to
    // another file would put foreign text into it. A record in a project's
    // folder must name a document of that project.
    const QString named = record_path_of(read.record);
    const bool belongs = named.isEmpty() ? path.isEmpty() : (!path.isEmpty() && same_path(named, path));
    const bool foreign = !queued.owner.isEmpty() && !named.isEmpty() && reach_of(queued.owner, named) == 0 &&
                         inside_folder(record_file, recovery_store::project_dir(queued.owner)) &&
                         !same_path(projects_.owner_of(named), queued.owner);
    if (!belongs || foreign) {
        qWarning("recovery: %s does not belong to its session record; left as it is", qUtf8Printable(record_file));
        return tab;
    }
    if (journal::is_quarantined(record_file)) {
        qWarning("recovery: %s not restored: quarantined after a previous abnormal termination", qUtf8Printable(record_file));
        held_recovery_tab_ = queued;
        held_recovery_file_ = record_file;
        QString name = path.isEmpty() ? QString() : text_path(fs_path(path).filename());
        if (name.isEmpty()) name = queued.record.title;
        if (name.isEmpty()) name = tr("[Untitled]");
        notices_.show_held_recovery(name, record_file);
        return tab;
    }

    const bool rich_record = read.record.kind.rfind("plugin:", 0) == 0;
    if (tab != nullptr) {
        if (rich_record != (qobject_cast<RichEditorWidget*>(tab) != nullptr)) {
            qWarning("recovery: %s is open in another kind of tab than %s needs; left as it is", qUtf8Printable(path),
                     qUtf8Printable(record_file));
            return tab;
        }
        if (tab->is_dirty() || !keeper_.file_of(tab).isEmpty()) {
            qWarning("recovery: %s is open with changes; %s left for the next start", qUtf8Printable(path),
                     qUtf8Printable(record_file));
            return tab;
        }
    }
    const bool made_here = tab == nullptr;
    if (made_here) {
        DocumentTab* made = nullptr;
        if (rich_record) {
            // The file is gone: the tab of its format's reader offers the
            // edits for the missing file.
            const QString extension = QFileInfo(path).suffix().toLower();
            const editor::LoadedPlugin* reader = plugin_manager().find_rich_reader(extension.toStdString());
            PluginRichCodec* codec = rich_plugin_codec_for(reader, extension);
            if (codec == nullptr) {
                qWarning("recovery: no plugin opens %s; %s left as it is", qUtf8Printable(path), qUtf8Printable(record_file));
                return nullptr;
            }
            made = new RichEditorWidget(codec, plugin_manager(), host_.dialog_parent());
        } else {
            made = new EditorWidget(plugin_manager(), previews_);
        }
        made->title = queued.record.title;
        const int index = host_.insert_tab(-1, made, QString(), path);
        host_.connect_tab_signals(made);
        host_.refresh_tab_label(made);
        host_.set_current_index(index);
        host_.follow_current_tab();
        tab = made;
    }

    {
        journal::OpenAttempt attempt(record_file);
        if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
            rich->restore_recovery(read.record);
        } else {
            static_cast<EditorWidget*>(tab)->restore_recovery(read.record, encoding);
        }
        hold_open_marker(attempt, record_file);
    }

    if (!tab->is_dirty() && !tab->recovery_decision_pending()) {
        QFile::remove(record_file);
        if (!made_here) return tab;
        keeper_.release(tab, RecoveryKeeper::Release::Delete);
        host_.remove_tab(host_.index_of(tab));
        delete tab;
        return nullptr;
    }
    tab->recovery_id = queued.record.recovery;
    keeper_.adopt(tab, record_file);
    host_.refresh_tab_label(tab);
    host_.follow_current_tab();
    recorder_.persist_session_tabs();
    return tab;
}

void SessionRestorer::on_restore_anyway() {
    if (held_recovery_file_.isEmpty()) return;
    const session::QueuedTab queued = std::exchange(held_recovery_tab_, {});
    const QString file = std::exchange(held_recovery_file_, QString());
    journal::forget(file);
    restore_recovered_tab(queued, file);
}

}  // namespace zun_app
