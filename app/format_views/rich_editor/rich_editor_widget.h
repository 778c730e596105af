// Interim stand-in (replaced by the open road work): a rich-document tab that shows what
// its codec reads in a plain rich-text editor and saves through the save pipeline; no
// recovery capture, word count or extracted-text mode.
#pragma once

#include <filesystem>

#include "app/editor_tab/tab/document_tab.h"

class QTextDocument;
class QTextEdit;

namespace editor {
class PluginManager;
}

namespace zun_app {

class PluginRichCodec;

class RichEditorWidget : public DocumentTab {
    Q_OBJECT

public:
    RichEditorWidget(PluginRichCodec* codec, editor::PluginManager& plugins, QWidget* parent = nullptr);

    // Reads the file through the codec; false (the tab unchanged) when it
    // cannot be read.
    bool load_file(const std::filesystem::path& path);
    QTextDocument* document() const;

    bool is_dirty() const override;
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }
    bool save() override;
    bool save_as(const std::filesystem::path& target) override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void select_all() override;

signals:
    void statusMessage(const QString& text);

private:
    PluginRichCodec* codec_ = nullptr;
    editor::PluginManager& plugins_;
    QTextEdit* editor_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace zun_app
