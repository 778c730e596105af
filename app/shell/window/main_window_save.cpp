// The save road: Save, Save As and Export to PDF. Saving itself is each
// tab's business; the window decides when Save becomes Save As, refuses to
// write over a file another tab shows, turns a text tab saved under a rich
// format's suffix into a rich-document tab, and exports to PDF.
#include <QAction>
#include <QDir>
#include <QPointer>
#include <QStatusBar>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/preview/markdown_preview_provider.h"
#include "app/editor_tab/preview/web_preview_host.h"
#include "app/format_views/rich/codec/plugin_rich_codec.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/projects/project/project_paths.h"
#include "app/save_pipeline/save_document.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/pdf_export.h"
#include "app/shell/window/plain_text.h"
#include "app/shell/window/window_paths.h"
#include "app/shell/window/window_prompts.h"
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

bool provider_prints(const WebPreviewHost* host) {
    return host != nullptr && host->markdown_provider != nullptr && host->markdown_provider->supports_pdf_export();
}

}  // namespace

bool MainWindow::on_action_save() {
    DocumentTab* tab = current_tab();
    if (tab == nullptr) return false;
    if (tab->save()) return true;
    // A declined save has told the user why; a tab without a file, or one
    // whose save failed (the tab's status message says why), goes to Save As.
    if (tab->last_save_cancelled()) return false;
    return on_action_save_as();
}

bool MainWindow::on_action_save_as() {
    if (current_tab() == nullptr) return false;
    const QString path = WindowPrompts::current().save_file(this, tr("Save As"), QString());
    return !path.isEmpty() && save_current_tab_as(path);
}

bool MainWindow::save_current_tab_as(const QString& path) {
    DocumentTab* tab = current_tab();
    if (tab == nullptr || refuses_save_over_another_tab(tab, path)) return false;
    const std::filesystem::path target = fs_path(path);
    QString reason;
    if (!save_noting_reason(tab, &reason, [tab, &target] { return tab->save_as(target); })) {
        if (!tab->last_save_cancelled()) {
            WindowPrompts::current().warn(this, tr("Save As"), tr("Could not save the document to:\n%1").arg(path), reason);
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
        auto* rich = new RichEditorWidget(codec, plugin_manager(), this);
        if (rich->load_file(target)) {
            const int index = tabs_->indexOf(tab);
            close_tab_now(index);
            tabs_->insertTab(index, rich, text_path(target.filename()));
            tabs_->setTabToolTip(index, plain_tool_tip(QDir::toNativeSeparators(path)));
            tabs_->setCurrentIndex(index);
            connect_tab_signals(rich);
            update_title();
            update_export_pdf_action();
            return true;
        }
        // The saved file stays a text document, under its new name.
        delete rich;
    }
    refresh_tab_label(tab);
    update_title();
    return true;
}

bool MainWindow::refuses_save_over_another_tab(DocumentTab* tab, const QString& path) {
    for (int i = 0; tabs_ != nullptr && i < tabs_->count(); ++i) {
        auto* other = qobject_cast<DocumentTab*>(tabs_->widget(i));
        if (other == nullptr || other == tab || other->path_empty()) continue;
        if (!same_path(text_path(other->current_path()), path)) continue;
        WindowPrompts::current().refuse_save_over_tab(this, text_path(fs_path(path).filename()));
        return true;
    }
    return false;
}

void MainWindow::on_action_export_pdf() {
    DocumentTab* tab = current_tab();
    const std::filesystem::path source = tab != nullptr && !tab->path_empty() ? tab->current_path() : std::filesystem::path();
    const QString suggested = QString::fromStdString(pdf_default_name(source));
    const QString filter = tr("PDF (*.pdf)");

    if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
        const QString path = WindowPrompts::current().export_file(this, tr("Export to PDF"), suggested, filter);
        if (path.isEmpty()) return;
        SaveSource pdf;
        pdf.kind = SourceKind::Rich;
        pdf.document = rich->document();
        if (save_document(fs_path(path), pdf, plugin_manager())) {
            statusBar()->showMessage(tr("Exported to %1").arg(path), kExportMessageMs);
        } else {
            WindowPrompts::current().warn(this, tr("Export to PDF"), tr("Failed to write file: %1").arg(path), QString());
        }
        return;
    }

    auto* editor = qobject_cast<EditorWidget*>(tab);
    if (editor == nullptr || !editor->is_markdown() || !editor->preview_active()) return;
    const QString path = WindowPrompts::current().export_file(this, tr("Export to PDF"), suggested, filter);
    if (path.isEmpty()) return;
    QPointer<MainWindow> window(this);
    const bool started = editor->export_preview_pdf(path, [window, path](bool exported) {
        if (window.isNull()) return;
        window->statusBar()->showMessage(exported ? tr("Exported to %1").arg(path) : tr("Failed to save the PDF"),
                                         kExportMessageMs);
    });
    if (!started) {
        WindowPrompts::current().warn(this, tr("Export to PDF"), tr("Markdown preview is not available."), QString());
    }
}

void MainWindow::update_export_pdf_action() {
    if (export_pdf_action_ == nullptr) return;
    QWidget* page = tabs_ != nullptr ? tabs_->currentWidget() : nullptr;
    PdfExportState state;
    state.rich_tab = qobject_cast<RichEditorWidget*>(page) != nullptr;
    if (auto* editor = qobject_cast<EditorWidget*>(page)) {
        state.markdown_tab = editor->is_markdown();
        state.preview_active = editor->preview_active();
        state.block_edit_open = editor->block_editor_open();
        state.provider_prints = provider_prints(previews_.get());
    }
    export_pdf_action_->setEnabled(pdf_export_enabled(state));
}

}  // namespace zun_app
