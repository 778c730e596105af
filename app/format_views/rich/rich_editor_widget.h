// Interim stand-in (replaced by the open-road work): a rich-document tab that reads no file; it holds a plain text document, shows extracted text as a modified untitled document and has the signals the window wires.
#pragma once

#include <QString>

#include "app/format_views/placeholder/placeholder_tab.h"

class QPlainTextEdit;
class QTextDocument;

namespace editor {
class PluginManager;
}

namespace zun_app {

class PluginRichCodec;

class RichEditorWidget : public PlaceholderTab {
    Q_OBJECT

public:
    RichEditorWidget(PluginRichCodec* codec, editor::PluginManager& plugins, QWidget* parent = nullptr);

    QTextDocument* document() const;
    PluginRichCodec* codec() const { return codec_; }
    // Shows `text` as a modified, untitled document.
    void set_extracted_text(const QString& text);

signals:
    void recoveryDiscarded();
    void statusMessage(const QString& text);
    void wordCountChanged(int count);

private:
    PluginRichCodec* codec_;
    QPlainTextEdit* edit_;
};

}  // namespace zun_app
