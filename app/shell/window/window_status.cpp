#include "app/shell/window/window_status.h"

#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/editor_tab/status/editor_status_bar.h"
#include "app/format_views/image/image_viewer_widget.h"
#include "app/format_views/pdf/pdf_viewer_widget.h"
#include "app/format_views/table/csv_table_widget.h"
#include "app/projects/status/scan_status_segment.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/sessions/host/tab_host.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/window/editor_tab_widget.h"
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

// Qt takes "[*]" in a window title for the place of the modified mark and
// drops it; a file or project name holding it keeps it when doubled.
QString title_literal(QString text) { return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }

}  // namespace

WindowStatus::WindowStatus(QMainWindow& window, TabHost& tabs, EditorTabWidget* strip, const WindowProjects& projects,
                           QObject* parent)
    : QObject(parent), window_(window), tabs_(tabs), strip_(strip), projects_(projects) {
    scan_status_ = new ScanStatusSegment(&window_);
    window_.statusBar()->addPermanentWidget(scan_status_);
    editor_status_ = new EditorStatusBar(&window_);
    window_.statusBar()->addPermanentWidget(editor_status_);
}

void WindowStatus::update_title() {
    QString base = kProductName;
    if (const OpenProject* project = projects_.open_projects().find(projects_.menu_project())) {
        base = title_literal(project->name) + kTitleSeparator + kProductName;
    }
    DocumentTab* tab = tabs_.current_tab();
    if (tab == nullptr) {
        window_.setWindowTitle(base);
        return;
    }
    const QString name = title_literal(tabs_.display_name(tab)) + (tab->is_dirty() ? QStringLiteral("*") : QString());
    window_.setWindowTitle(name + kTitleSeparator + base);
}

void WindowStatus::update_status_segments() {
    EditorStatusBar* bar = editor_status_;
    if (bar == nullptr) return;
    DocumentTab* tab = tabs_.current_tab();
    if (tab == nullptr) {
        bar->clear();
        return;
    }
    bar->setFormat(format_of(*tab));
    if (auto* editor = qobject_cast<EditorWidget*>(tab)) {
        bar->setEol(editor->eol_mixed() ? tr("Mixed") : eol_text(editor->current_eol()));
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
        // A table shows its encoding and active cell, a rich document its
        // words, a picture its sizes, a PDF its page; every other kind shows
        // the common segments only.
        bar->clearBranch();
        bar->setEol(QString());
        bar->setLargeText(false, QString());
        bar->setEncodingInteractive(false);
        if (auto* table = qobject_cast<CsvTableWidget*>(tab)) {
            bar->setEncoding(encoding_display_name(table->current_encoding()));
            bar->setLineCol(table->active_cell_row_1based(), table->active_cell_col_1based());
        } else {
            bar->setEncoding(QString());
            bar->clearLineCol();
        }
        if (auto* rich = qobject_cast<RichEditorWidget*>(tab)) {
            bar->setWords(rich->word_count());
        } else {
            bar->clearWords();
        }
        // The picture's size in its file and as decoded (an image plug-in
        // decodes a picture over its budget scaled down).
        if (auto* image = qobject_cast<ImageViewerWidget*>(tab); image != nullptr && !image->image().isNull()) {
            bar->setImageInfo(image->source_size(), image->image().size());
        } else {
            bar->clearImageInfo();
        }
        if (auto* pdf = qobject_cast<PdfViewerWidget*>(tab)) {
            bar->setPageInfo(pdf->current_page(), pdf->page_count());
        } else {
            bar->clearPageInfo();
        }
    }
    bar->setReadOnly(tab->is_read_only(), QString());
}

void WindowStatus::apply_ui_fonts() {
    const QFont font = FontManager::instance().uiFont();
    window_.menuBar()->setFont(font);
    if (strip_ != nullptr) {
        strip_->setFont(font);
        strip_->tabBar()->setFont(font);
    }
    if (editor_status_ != nullptr) editor_status_->setFont(font);
}

void WindowStatus::report_rule_errors_so_far() {
    for (RuleFile file : {RuleFile::Excludes, RuleFile::FileSets}) {
        if (const std::optional<RuleFileError> error = SearchRuleFiles::instance().error(file)) {
            report_rule_file_error(*error);
        }
    }
}

void WindowStatus::report_rule_file_error(const RuleFileError& error) {
    const QString text = error.line < 1 ? tr("Search rules could not be read: %1 — %2").arg(error.file, error.message)
                                        : tr("Search rules could not be read: %1:%2").arg(error.file).arg(error.line);
    window_.statusBar()->showMessage(text, kRuleErrorMs);
}

}  // namespace zun_app
