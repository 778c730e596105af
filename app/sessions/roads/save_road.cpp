#include "app/sessions/roads/save_road.h"

#include <QDir>
#include <QPointer>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/plugin_host/process_plugins.h"
#include "app/projects/project/project_paths.h"
#include "app/save_pipeline/save_document.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/roads/open_road.h"
#include "app/sessions/roads/pdf_export.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

// Runs `save`; the last status message the tab gave meanwhile (why it
// failed) goes to `reason`.
template <class Save>
bool save_noting_reason(DocumentTab* tab, QString* reason, Save save) {
    QMetaObject::Connection listen;
    if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
        listen = QObject::connect(editor, &EditorWidget::statusMessage, [reason](const QString& text) { *reason = text; });
    } else if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        listen = QObject::connect(rich, &RichEditorWidget::statusMessage, [reason](const QString& text) { *reason = text; });
    }
    const bool saved = save();
    QObject::disconnect(listen);
    return saved;
}

// The extension of `path` in lower case without its dot; a name that only
// begins with a dot has none.
QString lower_extension(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension.size() > 1 ? QString::fromUtf8(extension.substr(1)).toLower() : QString();
}

}  // namespace

SaveRoad::SaveRoad(TabHost& host, QObject* parent) : QObject(parent), host_(host) {}

bool SaveRoad::on_action_save() {
    DocumentTab* tab = host_.current_tab();
    if (tab == nullptr) return false;
    if (tab->save()) return true;
    // A declined save has told the user why; a tab without a file, or one
    // whose save failed (the tab's status message says why), goes to Save As.
    if (tab->last_save_cancelled()) return false;
    return on_action_save_as();
}

bool SaveRoad::on_action_save_as() {
    if (host_.current_tab() == nullptr) return false;
    const QString path = WindowPrompts::current().save_file(host_.dialog_parent(), tr("Save As"), QString());
    return !path.isEmpty() && save_current_tab_as(path);
}

bool SaveRoad::save_current_tab_as(const QString& path) {
    DocumentTab* tab = host_.current_tab();
    if (tab == nullptr || refuses_save_over_another_tab(tab, path)) return false;
    const std::filesystem::path target = fs_path(path);
    QString reason;
    if (!save_tab(tab, target, &reason)) {
        if (!tab->last_save_cancelled()) {
            WindowPrompts::current().warn(host_.dialog_parent(), tr("Save As"),
                                          tr("Could not save the document to:\n%1").arg(path), reason);
        }
        return false;
    }

    const QString extension = lower_extension(target);
    // A rich tab saved in another rich format reads that format next time.
    if (auto* rich = qobject_cast<RichEditorWidget*>(tab); rich != nullptr && !extension.isEmpty()) {
        if (const editor::LoadedPlugin* format = plugin_manager().find_rich_reader(extension.toStdString())) {
            if (PluginRichCodec* codec = rich_plugin_codec_for(format, extension)) rich->set_codec(codec);
        }
    }
    const editor::LoadedPlugin* reader = nullptr;
    if (qobject_cast<EditorWidget*>(tab) != nullptr && !extension.isEmpty()) {
        reader = plugin_manager().find_rich_reader(extension.toStdString());
    }
    if (PluginRichCodec* codec = reader != nullptr ? rich_plugin_codec_for(reader, extension) : nullptr) {
        auto* rich = new RichEditorWidget(codec, plugin_manager(), host_.dialog_parent());
        if (rich->load_file(target)) {
            const int index = host_.index_of(tab);
            host_.close_tab_now(index);
            host_.insert_tab(index, rich, text_path(target.filename()), path);
            host_.set_current_index(index);
            host_.connect_tab_signals(rich);
            host_.follow_current_tab();
            return true;
        }
        // The saved file stays a text document, under its new name.
        delete rich;
    }
    host_.refresh_tab_label(tab);
    host_.follow_current_tab();
    return true;
}

bool SaveRoad::save_tab(DocumentTab* tab, const std::optional<std::filesystem::path>& target, QString* reason) {
    return save_noting_reason(tab, reason, [tab, &target] { return target ? tab->save_as(*target) : tab->save(); });
}

bool SaveRoad::refuses_save_over_another_tab(DocumentTab* tab, const QString& path) {
    for (int i = 0; i < host_.tab_count(); ++i) {
        DocumentTab* other = host_.tab_at(i);
        if (other == nullptr || other == tab || other->path_empty()) continue;
        if (!same_path(text_path(other->current_path()), path)) continue;
        WindowPrompts::current().refuse_save_over_tab(host_.dialog_parent(), text_path(fs_path(path).filename()));
        return true;
    }
    return false;
}

void SaveRoad::on_action_export_pdf() {
    DocumentTab* tab = host_.current_tab();
    const std::filesystem::path source = tab != nullptr && !tab->path_empty() ? tab->current_path() : std::filesystem::path();
    const QString suggested = QString::fromStdString(pdf_default_name(source));
    const QString filter = tr("PDF (*.pdf)");
    QWidget* parent = host_.dialog_parent();

    if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        const QString path = WindowPrompts::current().export_file(parent, tr("Export to PDF"), suggested, filter);
        if (path.isEmpty()) return;
        SaveSource pdf;
        pdf.kind = SourceKind::Rich;
        pdf.document = rich->document();
        if (save_document(fs_path(path), pdf, plugin_manager())) {
            host_.show_status(tr("Exported to %1").arg(path), kExportMessageMs);
        } else {
            WindowPrompts::current().warn(parent, tr("Export to PDF"), tr("Failed to write file: %1").arg(path), QString());
        }
        return;
    }

    auto* editor = qobject_cast<EditorWidget*>(tab);
    if (editor == nullptr || !editor->is_markdown() || !editor->preview_active()) return;
    const QString path = WindowPrompts::current().export_file(parent, tr("Export to PDF"), suggested, filter);
    if (path.isEmpty()) return;
    QPointer<SaveRoad> road(this);
    const bool started = editor->export_preview_pdf(path, [road, path](bool exported) {
        if (road.isNull()) return;
        road->host_.show_status(exported ? tr("Exported to %1").arg(path) : tr("Failed to save the PDF"), kExportMessageMs);
    });
    if (!started) {
        WindowPrompts::current().warn(parent, tr("Export to PDF"), tr("Markdown preview is not available."), QString());
    }
}

}  // namespace zun_app
