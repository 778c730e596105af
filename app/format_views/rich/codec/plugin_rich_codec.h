// The rich-format codec of a rich-reader plug-in (EPUB, FB2, RTF, PDF text)
// for one extension: its features, its read entry through a
// RichDocumentBuilder, and its recovery channel (unsaved rich edits kept as
// the plug-in's patch against the file's bytes). Every call into the plug-in
// runs on the GUI thread under the plug-in's call guard. One codec per
// (plug-in, extension) lives until the process ends; every tab of that
// extension shares it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/format_views/rich/codec/rich_document_builder.h"
#include "richtext/rich_format_codec.h"

class QTextDocument;

namespace editor {
struct LoadedPlugin;
}

namespace zun_app {

class PluginRichCodec final : public richtext::IRichFormatCodec {
public:
    enum class RecoveryApply : int {
        Applied = 0,
        // The patch does not fit the base; the plug-in names the hunk.
        Mismatch = 1,
        Failed = 2,
    };

    // Reads the descriptor's feature words and format key now; `plugin` is
    // kept by the plug-in manager until the process ends (null gives a codec
    // that reads nothing).
    PluginRichCodec(const editor::LoadedPlugin* plugin, QString extension);

    QStringList extensions() const override { return {extension_}; }
    uint32_t features() const override;
    uint32_t paragraph_styles() const override;
    QString image_scheme() const override { return image_scheme_; }

    // Reads through begin_read and assembles every chapter at once, so the
    // plug-in's result is released before the document changes.
    bool read(const QByteArray& bytes, QTextDocument& document) const override;
    std::unique_ptr<RichDocumentBuilder> begin_read(const QByteArray& bytes, QTextDocument& document) const override;
    bool writes_itself() const override { return false; }

    const editor::LoadedPlugin* plugin() const { return plugin_; }
    // The plug-in's id (UTF-8); empty without a plug-in, descriptor or id.
    QByteArray plugin_id() const;
    // Why the last read failed, for the user (GUI thread).
    const QString& last_error() const { return last_error_; }

    // The read entry, recovery_diff and recovery_apply are all there.
    bool has_recovery() const;
    // The plug-in's patch from `base` (the file's bytes) to `document`.
    std::optional<QByteArray> recovery_diff(const QByteArray& base, const QTextDocument& document) const;
    // `base` with `patch` applied, read into `document` (touched only when
    // Applied). `failing_hunk`, when given, gets 0, or the plug-in's hunk
    // index on Mismatch.
    RecoveryApply recovery_apply(const QByteArray& base, const QByteArray& patch, QTextDocument& document,
                                 size_t* failing_hunk) const;

private:
    // The descriptor when its rich read entry may be called, else null.
    const EditorPluginInfo* reader() const;
    // A builder of `result`, released afterwards; null when refused.
    std::unique_ptr<RichDocumentBuilder> take_result(EditorRichResult& result, QTextDocument& document) const;

    const editor::LoadedPlugin* plugin_;
    QString extension_;
    uint32_t rich_features_ = 0;
    uint32_t paragraph_styles_ = 0;
    QString image_scheme_;
    mutable QString last_error_;
};

}  // namespace zun_app
