// The encoding and line-separator commands on the current text tab, and the
// two updaters that keep their menus in step with it. Other tab kinds take
// no part: with one of them current every entry is disabled and unchecked.
#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_paths.h"
#include "app/shell/window/window_prompts.h"
#include "editor/document/document.h"

namespace zun_app {

namespace {

void uncheck_all(QActionGroup* group) {
    if (QAction* checked = group->checkedAction()) {
        // An exclusive group keeps one checked action; off while unchecking.
        const bool exclusive = group->isExclusive();
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(exclusive);
    }
}

}  // namespace

void MainWindow::update_line_separators_menu() {
    if (eol_group_ == nullptr) return;
    EditorWidget* editor = current_editor();
    const editor::Document* document = editor != nullptr ? editor->document() : nullptr;
    eol_group_->setEnabled(document != nullptr && document->limits.eol_conversion);
    if (document == nullptr) {
        uncheck_all(eol_group_);
        return;
    }
    switch (editor->current_eol()) {
        case editor::EolKind::Cr: eol_mac_->setChecked(true); break;
        case editor::EolKind::Crlf: eol_windows_->setChecked(true); break;
        default: eol_unix_->setChecked(true); break;
    }
}

void MainWindow::update_encoding_menu() {
    if (encoding_group_ == nullptr) return;
    EditorWidget* editor = current_editor();
    const editor::Document* document = editor != nullptr ? editor->document() : nullptr;
    encoding_group_->setEnabled(editor != nullptr && editor->can_convert_encoding());
    if (reopen_encoding_menu_ != nullptr) {
        reopen_encoding_menu_->setEnabled(document != nullptr && document->limits.encoding_change && !editor->path_empty());
    }
    if (document == nullptr) {
        uncheck_all(encoding_group_);
        return;
    }
    const editor::encoding::TextEncoding current = editor->current_encoding();
    const qsizetype positions = std::min<qsizetype>(encoding_actions_.size(), editor::encoding::kAllEncodings.size());
    for (qsizetype i = 0; i < positions; ++i) {
        if (editor::encoding::kAllEncodings[size_t(i)] == current) {
            encoding_actions_[i]->setChecked(true);
            return;
        }
    }
}

void MainWindow::on_action_set_eol(editor::EolKind kind) {
    EditorWidget* editor = current_editor();
    if (editor == nullptr) return;
    editor->set_eol(kind);
    // The text tab does not report this change as dirtyChanged; the label's
    // "*" must follow it all the same (the relabel also updates the title).
    refresh_tab_label(editor);
    update_line_separators_menu();
    update_encoding_menu();
    update_status_segments();
}

void MainWindow::on_action_convert_encoding(editor::encoding::TextEncoding encoding) {
    EditorWidget* editor = current_editor();
    if (editor == nullptr) return;
    editor->set_encoding(encoding);
    update_title();
    update_encoding_menu();
    update_status_segments();
}

// Reading the file again in the chosen encoding drops the unsaved edits, so
// a dirty tab asks first; bytes that the encoding cannot read are reported,
// and no other encoding is tried.
void MainWindow::on_action_reopen_with_encoding(editor::encoding::TextEncoding encoding) {
    EditorWidget* editor = current_editor();
    if (editor == nullptr) return;
    const std::filesystem::path path = editor->current_path();
    const QString name = path.empty() ? tr("[Untitled]") : text_path(path.filename());
    const QString encoding_name = encoding_display_name(encoding);
    if (editor->is_dirty() &&
        !WindowPrompts::current().ask_open(this, tr("Reopen with Encoding"),
                                           tr("Unsaved changes in %1 will be lost. Reopen it in %2?").arg(name, encoding_name))) {
        return;
    }
    const int result = editor->load_file(path, encoding);
    if (result == EditorWidget::kLoaded) {
        update_title();
        update_line_separators_menu();
        update_encoding_menu();
        update_status_segments();
    } else if (result == EditorWidget::kCannotDecode) {
        WindowPrompts::current().warn(this, tr("Reopen with Encoding"), tr("%1 cannot be read as %2.").arg(name, encoding_name),
                                      QString());
    } else {
        report_open_failure(tr("Reopen with Encoding"), tr("Failed to open %1").arg(name));
    }
}

}  // namespace zun_app
