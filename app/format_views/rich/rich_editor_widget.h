// A rich-document tab (RTF, DOCX, EPUB and the other formats of the
// rich-format plug-ins).
//
// Stand-in for the rich editor: it reads the document through its codec onto
// the paper sheet and shows it read-only. It does not edit or save in the
// document's format: Save As writes the plain text to a ".txt" target only,
// and restore_recovery applies nothing (the record stays on disk).
#pragma once

#include "app/format_views/placeholder/placeholder_tab.h"

class QTextDocument;

namespace editor {
class PluginManager;
namespace recovery {
struct Record;
}
}  // namespace editor

namespace zun_app {

class PaperTextEdit;
class PluginRichCodec;

class RichEditorWidget : public PlaceholderTab {
    Q_OBJECT

public:
    // `codec` is shared and outlives the tab.
    RichEditorWidget(const PluginRichCodec* codec, editor::PluginManager& plugins, QWidget* parent = nullptr);

    // True when the codec read the document at `path`.
    bool load_file(const std::filesystem::path& path);
    QTextDocument* document() const;
    // Shows `text` as a modified document without a file.
    void set_extracted_text(const QString& text);
    void restore_recovery(const editor::recovery::Record& record);

    bool is_dirty() const override;
    bool save() override;
    bool save_as(const std::filesystem::path& target) override;
    void copy() override;
    void select_all() override;

signals:
    void recoveryDiscarded();
    void statusMessage(const QString& text);
    void wordCountChanged(int count);

private:
    const PluginRichCodec* codec_;
    editor::PluginManager& plugins_;
    PaperTextEdit* view_ = nullptr;
};

}  // namespace zun_app
