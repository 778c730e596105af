#include "app/projects/panels/folders_style.h"

#include "app/settings_themes/themes/css_color.h"

namespace zun_app {

QString folders_stylesheet(const ThemeTokens& tokens) {
    static const QString kTemplate = QStringLiteral(
        "QWidget#foldersHead { background:%1; }"
        "QLabel#foldersTitle { color:%2; font-size:11px; font-weight:600; letter-spacing:0.6px; "
        "text-transform:uppercase; }"
        "QLabel#foldersProjectName { color:%8; }"
        "QWidget#foldersSeparator { border-top:1px solid %5; }"
        "QToolButton#foldersAction, QToolButton#foldersSeparatorAdd { border:none; background:transparent; "
        "color:%3; font-size:15px; }"
        "QToolButton#foldersAction:hover, QToolButton#foldersSeparatorAdd:hover { color:%2; }"
        "QLabel#foldersEmptyText, QLabel#foldersHint { color:%4; font-size:12px; }"
        "QTreeView { background:%1; border:none; outline:0; }"
        "QTreeView::item { border:0; }"
        "QFrame#foldersDropZone { background:%6; border:1px dashed %7; border-radius:4px; }");
    // One pass over the template, so that no value is read as a placeholder.
    return kTemplate.arg(tokens.panel.name(), tokens.textDim.name(), tokens.textFaint.name(), tokens.textDim.name(),
                         css_rgba(tokens.border), css_rgba(tokens.accentDim), tokens.accent.name(),
                         tokens.text.name());
}

}  // namespace zun_app
