// The interface through which the rich-document editor reads a format: the
// format's extensions, the editing features and paragraph styles it keeps,
// the scheme of its image resources, and reading a file's bytes into a
// QTextDocument at once or chapter by chapter. Writing goes through the save
// pipeline, not through the codec.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QTextDocument;

namespace zun_app {
class RichDocumentBuilder;
}

namespace richtext {

// Feature mask: what the editor's toolbar offers for the format.
inline constexpr uint32_t kFeatureUnderline = 0x1;
inline constexpr uint32_t kFeatureAlignment = 0x100;
inline constexpr uint32_t kFeatureLists = 0x10000;

// Paragraph-style mask: style-box entries beside Body and Heading 1 to 3.
inline constexpr uint32_t kParagraphQuote = 0x1;
inline constexpr uint32_t kParagraphCode = 0x100;

class IRichFormatCodec {
public:
    virtual ~IRichFormatCodec() = default;

    virtual QStringList extensions() const = 0;
    virtual uint32_t features() const = 0;
    virtual uint32_t paragraph_styles() const = 0;
    virtual QString image_scheme() const = 0;

    // Fills `document` with the whole document in `bytes`; false (and the
    // document untouched) when the format refuses them.
    virtual bool read(const QByteArray& bytes, QTextDocument& document) const = 0;
    // A builder holding the read document, for filling `document` in
    // batches; null when incremental reading is not available. The document
    // is untouched until the builder's begin().
    virtual std::unique_ptr<zun_app::RichDocumentBuilder> begin_read(const QByteArray& bytes,
                                                                     QTextDocument& document) const = 0;
    // True for a codec that writes documents itself instead of through the
    // save pipeline; nothing in the program calls it yet.
    virtual bool writes_itself() const = 0;
};

}  // namespace richtext
