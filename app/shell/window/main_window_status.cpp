// The window's title and status strip, and the menu updaters that follow the
// current tab. The title names the current document and the current project;
// the status strip is refilled from the current tab on every call, so no
// segment is left over from the tab shown before. The Preview, Line
// Separators and Encoding items do not exist yet (each updater returns at
// once without its items).

#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/vector_icon.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window.h"
#include "editor/document/document.h"

namespace zun_app {

namespace {

const QString kTitleSeparator = QStringLiteral(" — ");
const QString kProductName = QStringLiteral("Zun");

// "TEXT", or the upper-case extension of the tab's file (".bashrc" has none).
QString format_of(const DocumentTab& tab) {
    if (tab.path_empty()) return QStringLiteral("TEXT");
    const std::u8string bytes = tab.current_path().extension().u8string();
    QString extension = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    return extension.isEmpty() ? QStringLiteral("TEXT") : extension.toUpper();
}

QString eol_text(editor::EolKind eol) {
    switch (eol) {
    case editor::EolKind::Crlf: return QStringLiteral("CRLF");
    case editor::EolKind::Cr: return QStringLiteral("CR");
    default: return QStringLiteral("LF");
    }
}

}  // namespace

void MainWindow::update_title() {
    QString base = kProductName;
    if (folders_ != nullptr) {
        if (const OpenProject* project = open_projects_.find(target_project())) {
            base = project->name + kTitleSeparator + kProductName;
        }
    }
    auto* tab = tabs_ != nullptr ? qobject_cast<DocumentTab*>(tabs_->currentWidget()) : nullptr;
    if (tab == nullptr) {
        setWindowTitle(base);
        return;
    }
    const QString name = display_name(tab) + (tab->is_dirty() ? QStringLiteral("*") : QString());
    setWindowTitle(name + kTitleSeparator + base);
}

void MainWindow::update_status_segments() {
    EditorStatusBar* bar = editor_status_;
    if (bar == nullptr) return;
    auto* tab = tabs_ != nullptr ? qobject_cast<DocumentTab*>(tabs_->currentWidget()) : nullptr;
    if (tab == nullptr) {
        bar->clear();
        return;
    }
    bar->setFormat(format_of(*tab));
    if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
        bar->setEol(eol_text(editor->current_eol()));
        const editor::encoding::TextEncoding encoding = editor->current_encoding();
        const editor::Document* document = editor->document();
        const QString name = encoding_display_name(encoding);
        const bool not_decoded =
            document != nullptr && document->keep_bytes && encoding != editor::encoding::TextEncoding::Utf8;
        bar->setEncoding(not_decoded ? tr("%1 · not decoded").arg(name) : name);
        bar->setEncodingInteractive(true);
        const editor::DocumentMode mode = document != nullptr ? document->mode : editor::DocumentMode::Normal;
        if (mode == editor::DocumentMode::LargeText) {
            bar->setLargeText(true, QStringLiteral("LargeText"));
        } else if (mode == editor::DocumentMode::HugeSlice) {
            bar->setLargeText(true, QStringLiteral("HugeSlice"));
        } else {
            bar->setLargeText(false, QString());
        }
        const auto [line, col] = editor->cursor_line_col();
        bar->setLineCol(line, col);
        if (!editor->branch().isEmpty()) {
            bar->setBranch(editor->branch());
        } else {
            bar->clearBranch();
        }
        bar->clearWords();
        bar->clearPageInfo();
        bar->clearImageInfo();
    } else {
        // The table, image and PDF kinds come with their issues; a rich
        // document shows its words, every other kind the common segments
        // only.
        bar->clearBranch();
        bar->setEol(QString());
        bar->setLargeText(false, QString());
        bar->setEncodingInteractive(false);
        bar->setEncoding(QString());
        bar->clearLineCol();
        if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
            bar->setWords(rich->word_count());
        } else {
            bar->clearWords();
        }
        bar->clearImageInfo();
        bar->clearPageInfo();
    }
    bar->setReadOnly(tab->is_read_only(), QString());
}

void MainWindow::apply_ui_fonts() {
    const QFont font = FontManager::instance().uiFont();
    menuBar()->setFont(font);
    if (tabs_ != nullptr) {
        tabs_->setFont(font);
        tabs_->tabBar()->setFont(font);
    }
    if (editor_status_ != nullptr) editor_status_->setFont(font);
}

void MainWindow::apply_update_pill_theme() {
    if (update_pill_ == nullptr) return;
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const QString accent = tokens.accent.name(QColor::HexRgb);
    update_pill_->setIconSize(QSize(8, 8));
    update_pill_->setIcon(
        vector_icon(QStringLiteral("<circle cx='12' cy='12' r='7' fill='%1'/>").arg(accent), tokens.accent, 8));
    update_pill_->setStyleSheet(
        QStringLiteral("QToolButton#updatePill { border:1px solid %1; border-radius:%2px; background:%3; color:%4; "
                       "padding:2px 8px; }")
            .arg(accent)
            .arg(tokens.radius)
            .arg(css_rgba(tokens.accentDim), accent));
}



void MainWindow::on_action_new_window() {
    auto* window = new MainWindow(nullptr, Folders::Empty);
    // A closed extra window goes with everything it holds.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// The update dialog comes with updates; until then nothing is ever ready.
void MainWindow::on_action_check_updates() {}

}  // namespace zun_app
