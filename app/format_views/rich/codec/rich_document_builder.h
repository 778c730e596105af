// Fills a QTextDocument from a rich-format plug-in's read result. The builder
// copies everything it needs first, so the plug-in's result can be released
// before any document work; it then fills the document at once or chapter by
// chapter, so that the GUI keeps running between batches of a long book.
//
// Calling order: the constructor, begin(), assemble_batch() as often as
// wanted, finish(). The document must outlive the builder. A result outside
// the limits of rich_result_check.h is refused: nothing is copied, and
// begin() and assemble_batch() leave the document untouched.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextCursor>

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

class QTextDocument;

namespace zun_app {

class SealedHtml;

class RichDocumentBuilder {
public:
    struct Image {
        QString name;
        QByteArray data;
        QString mime;
    };

    // Copies `result` (see the file comment) and opens a cursor on `document`.
    RichDocumentBuilder(const EditorRichResult& result, QTextDocument& document);
    ~RichDocumentBuilder();
    RichDocumentBuilder(const RichDocumentBuilder&) = delete;
    RichDocumentBuilder& operator=(const RichDocumentBuilder&) = delete;

    // Empty when the result was accepted; else why it was refused.
    const QString& refusal() const { return refusal_; }

    // Clears the document and puts everything but the chapters into it: the
    // pictures as image resources named "<format key>:<name>", the round-trip
    // properties, and, without chapters, the whole body.
    void begin();
    // Appends at most `most` chapters; true while chapters remain.
    bool assemble_batch(int most);
    // Marks the document as not modified.
    void finish();

    // Chapters assembled so far, and how many there are.
    int next_chapter() const { return next_chapter_; }
    int fragment_count() const { return static_cast<int>(chapter_offsets_.size()); }

private:
    QTextDocument& document_;
    QTextCursor cursor_;
    QByteArray text_;
    bool html_ = false;
    QString format_;
    std::vector<uint32_t> chapter_offsets_;
    std::vector<QByteArray> chapter_titles_;
    std::vector<Image> images_;
    QByteArray metadata_;
    QByteArray source_archive_;
    QByteArray opf_path_;
    int next_chapter_ = 0;

    QString refusal_;
    std::unique_ptr<SealedHtml> scratch_;
};

// The one-shot form: the whole result into `document`, which is then marked
// as not modified; false (the document untouched) for a refused result.
bool assemble_rich_document(const EditorRichResult& result, QTextDocument& document);

}  // namespace zun_app
