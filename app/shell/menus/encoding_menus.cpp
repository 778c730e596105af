#include "app/shell/menus/encoding_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_paths.h"
#include "app/sessions/host/window_prompts.h"
#include "app/sessions/roads/open_road.h"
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

EncodingMenus::EncodingMenus(TabHost& host, OpenRoad& road, QObject* parent)
    : QObject(parent), host_(host), road_(road) {}

void EncodingMenus::build(QMenu* edit) {
    QMenu* eol = edit->addMenu(tr("Line Separators"));
    eol_group_ = new QActionGroup(this);
    eol_group_->setExclusive(true);
    const auto add_eol = [&](const QString& text, editor::EolKind kind) {
        QAction* action = eol->addAction(text, this, [this, kind] { on_action_set_eol(kind); });
        action->setCheckable(true);
        eol_group_->addAction(action);
        return action;
    };
    eol_windows_ = add_eol(tr("Windows (CRLF)"), editor::EolKind::Crlf);
    eol_unix_ = add_eol(tr("Unix (LF)"), editor::EolKind::Lf);
    eol_mac_ = add_eol(tr("Mac (CR)"), editor::EolKind::Cr);

    encoding_menu_ = edit->addMenu(tr("Encod&ing"));
    encoding_menu_->setObjectName(QStringLiteral("encodingMenu"));
    encoding_group_ = new QActionGroup(this);
    encoding_group_->setExclusive(true);
    for (const editor::encoding::TextEncoding encoding : editor::encoding::kAllEncodings) {
        QAction* action = encoding_menu_->addAction(encoding_display_name(encoding), this,
                                                    [this, encoding] { on_action_convert_encoding(encoding); });
        action->setCheckable(true);
        encoding_group_->addAction(action);
        encoding_actions_.append(action);
    }
    encoding_menu_->addSeparator();
    reopen_encoding_menu_ = encoding_menu_->addMenu(tr("&Reopen with Encoding"));
    for (const editor::encoding::TextEncoding encoding : editor::encoding::kAllEncodings) {
        reopen_encoding_menu_->addAction(encoding_display_name(encoding), this,
                                         [this, encoding] { on_action_reopen_with_encoding(encoding); });
    }
    connect(encoding_menu_, &QMenu::aboutToShow, this, &EncodingMenus::update_encoding_menu);
    update_line_separators_menu();
    update_encoding_menu();
}

void EncodingMenus::update_line_separators_menu() {
    if (eol_group_ == nullptr) return;
    EditorWidget* editor = host_.current_editor();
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

void EncodingMenus::update_encoding_menu() {
    if (encoding_group_ == nullptr) return;
    EditorWidget* editor = host_.current_editor();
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

void EncodingMenus::on_action_set_eol(editor::EolKind kind) {
    EditorWidget* editor = host_.current_editor();
    if (editor == nullptr) return;
    editor->set_eol(kind);
    // The text tab does not report this change as dirtyChanged; the label's
    // "*" must follow it all the same (the relabel also updates the title).
    host_.refresh_tab_label(editor);
    host_.follow_current_tab();
}

void EncodingMenus::on_action_convert_encoding(editor::encoding::TextEncoding encoding) {
    EditorWidget* editor = host_.current_editor();
    if (editor == nullptr) return;
    editor->set_encoding(encoding);
    host_.follow_current_tab();
}

// Reading the file again in the chosen encoding drops the unsaved edits, so
// a dirty tab asks first; bytes that the encoding cannot read are reported,
// and no other encoding is tried.
void EncodingMenus::on_action_reopen_with_encoding(editor::encoding::TextEncoding encoding) {
    EditorWidget* editor = host_.current_editor();
    if (editor == nullptr) return;
    const std::filesystem::path path = editor->current_path();
    const QString name = path.empty() ? tr("[Untitled]") : text_path(path.filename());
    const QString encoding_name = encoding_display_name(encoding);
    QWidget* parent = host_.dialog_parent();
    if (editor->is_dirty() &&
        !WindowPrompts::current().ask_open(parent, tr("Reopen with Encoding"),
                                           tr("Unsaved changes in %1 will be lost. Reopen it in %2?").arg(name, encoding_name))) {
        return;
    }
    const int result = editor->load_file(path, encoding);
    if (result == EditorWidget::kLoaded) {
        host_.follow_current_tab();
    } else if (result == EditorWidget::kCannotDecode) {
        WindowPrompts::current().warn(parent, tr("Reopen with Encoding"), tr("%1 cannot be read as %2.").arg(name, encoding_name),
                                      QString());
    } else {
        road_.report_open_failure(tr("Reopen with Encoding"), tr("Failed to open %1").arg(name));
    }
}

}  // namespace zun_app
