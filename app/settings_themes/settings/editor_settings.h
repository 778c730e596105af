// The editing keys of the settings catalogue as typed values, each with one
// parse rule, and one argument-free notice when a key that changes how text
// is shown or indented has changed. Nothing is cached: every getter reads the
// settings store at the moment of the call.
#pragma once

#include <QObject>
#include <QString>

#include "editor/layout/paragraph_layout.h"
#include "editor/encoding/text_encoding.h"

namespace zun_app {

class EditorSettings : public QObject {
    Q_OBJECT

public:
    enum class WhitespaceMode { None = 0, Selection = 1, All = 2 };
    enum class IndentType { Tabs = 0, Spaces = 1 };

    // The widest indentation step the editor accepts; wider stored values
    // are clamped so that one Tab cannot insert millions of spaces.
    static constexpr int kMaxIndentWidth = 32;

    static EditorSettings& instance();

    EditorSettings();

    bool lineNumbersVisible() const;
    bool currentLineVisible() const;
    bool foldMarkersVisible() const;
    bool eolMarkersVisible() const;
    bool wordWrapEnabled() const;
    bool ligatures() const;
    bool cellGrid() const;
    bool indexCacheEnabled() const;
    bool watchExternalChangesEnabled() const;
    bool indentAutoDetect() const;
    // Exactly "none" or "all"; anything else is Selection.
    WhitespaceMode whitespaceMode() const;
    // Exactly "same" or "deep"; anything else is None.
    editor::layout::WrapIndentMode wrapIndentMode() const;
    // Pixels, 1..4; a non-number reads as 0 and so gives 1.
    int caretWidth() const;
    // Exactly "tabs"; anything else is Spaces.
    IndentType indentType() const;
    // Columns: below 1 gives 4, above kMaxIndentWidth gives kMaxIndentWidth.
    int indentWidth() const;
    // The encoding of new documents; an unknown stored value logs a warning
    // on each call and gives UTF-8.
    editor::encoding::TextEncoding newDocumentEncoding() const;

signals:
    void changed();

private slots:
    void on_setting_changed(const QString& key);
};

}  // namespace zun_app
