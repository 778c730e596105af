#include "app/format_views/rich/codec/rich_document_builder.h"

#include "app/plugin_host/rich_result_text.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>
#include <QVariantHash>

#include <climits>

#include "app/format_views/rich/codec/fragment_markers.h"
#include "app/format_views/rich/codec/image_decode.h"
#include "app/format_views/rich/codec/image_resources.h"
#include "app/format_views/rich/codec/layout_rest.h"
#include "app/format_views/rich/codec/rich_result_check.h"
#include "app/format_views/rich/codec/sealed_html.h"
#include "richtext/document_properties.h"

namespace zun_app {
namespace {

// Filling the document never enters its undo history: the switch is off
// while the builder works and is given back as it was.
class UndoPaused {
public:
    explicit UndoPaused(QTextDocument& document) : document_(document), was_(document.isUndoRedoEnabled()) {
        if (was_) document_.setUndoRedoEnabled(false);
    }
    ~UndoPaused() {
        if (was_) document_.setUndoRedoEnabled(true);
    }
    UndoPaused(const UndoPaused&) = delete;
    UndoPaused& operator=(const UndoPaused&) = delete;

private:
    QTextDocument& document_;
    bool was_;
};

QByteArray copy_block(const void* data, uint64_t size) {
    if (data == nullptr || size == 0) return {};
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace

RichDocumentBuilder::RichDocumentBuilder(const EditorRichResult& result, QTextDocument& document)
    : document_(document), cursor_(&document) {
    const RichResultCheck check = check_rich_result(result);
    if (!check.refusal.isEmpty()) {
        refusal_ = check.refusal;
        qWarning("RichDocumentBuilder: refused the plug-in's result: %s", qUtf8Printable(refusal_));
        return;
    }

    const RichResultText body = rich_result_text(result);
    html_ = body.html;
    format_ = result.format_key != nullptr ? QString::fromUtf8(result.format_key) : QString();
    text_ = QByteArray(body.text.data(), static_cast<qsizetype>(body.text.size()));
    metadata_ = copy_block(result.metadata, result.metadata_len);
    source_archive_ = copy_block(result.source, result.source_len);
    opf_path_ = copy_block(result.package_path, result.package_path_len);

    // Only HTML bodies are cut into chapters; chapters whose offsets the text
    // cannot hold are dropped as a whole.
    if (html_ && result.chapter_count > 0) {
        if (check.chapters_usable) {
            chapter_offsets_.reserve(result.chapter_count);
            chapter_titles_.reserve(result.chapter_count);
            for (uint64_t i = 0; i < result.chapter_count; ++i) {
                chapter_offsets_.push_back(result.chapters[i].offset);
                const char* title = result.chapters[i].title;
                chapter_titles_.push_back(title != nullptr ? QByteArray(title) : QByteArray());
            }
        } else {
            qWarning("RichDocumentBuilder: chapter offsets descend or pass the end of the text; "
                     "showing the document without chapters");
        }
    }

    images_.reserve(result.image_count);
    for (uint64_t i = 0; i < result.image_count; ++i) {
        const EditorRichImage& image = result.images[i];
        images_.push_back(Image{image.name != nullptr ? QString::fromUtf8(image.name) : QString(),
                                copy_block(image.data, image.size),
                                image.mime != nullptr ? QString::fromUtf8(image.mime) : QString()});
    }
}

RichDocumentBuilder::~RichDocumentBuilder() = default;

void RichDocumentBuilder::begin() {
    if (!refusal_.isEmpty()) return;
    UndoPaused paused(document_);
    document_.clear();
    forget_image_resources(document_);

    // Books other than EPUB keep their pictures' bytes as read, for writing
    // them back.
    const bool keeps_bins = !format_.isEmpty() && format_ != QLatin1String("epub");
    QVariantHash bin_data;
    QVariantHash bin_mime;
    for (const Image& image : images_) {
        const QImage picture = decode_picture(image.data, image.mime);
        if (picture.isNull()) {
            qWarning("RichDocumentBuilder: skipped undecodable image \"%s\"", qUtf8Printable(image.name));
            continue;
        }
        add_image_resource(document_, format_ + QLatin1Char(':') + image.name, picture);
        if (keeps_bins) {
            bin_data.insert(image.name, image.data);
            bin_mime.insert(image.name, image.mime);
        }
    }
    if (keeps_bins) {
        document_.setProperty(richtext::kPropFb2BinData, bin_data);
        document_.setProperty(richtext::kPropFb2BinMime, bin_mime);
    }
    if (!metadata_.isEmpty()) document_.setProperty(richtext::kPropMetadata, metadata_);
    if (!source_archive_.isEmpty()) document_.setProperty(richtext::kPropEpubOriginal, source_archive_);
    if (!opf_path_.isEmpty()) document_.setProperty(richtext::kPropEpubOpfPath, opf_path_);
    if (!format_.isEmpty()) document_.setProperty(richtext::kPropImageScheme, format_);

    if (!html_) {
        document_.setPlainText(QString::fromUtf8(text_));
        text_.clear();
    } else if (!chapter_offsets_.empty()) {
        cursor_ = QTextCursor(&document_);
    } else {
        // Filled whole, a body would be laid out at once on a shown sheet;
        // resting, it is laid out a screenful at a time, as after setHtml.
        LayoutRest resting(document_);
        const QString html = strip_fragment_markers(QString::fromUtf8(text_));
        text_.clear();
        if (SealedHtml::parses_in_place(document_)) {
            SealedHtml::parse_into(document_, html);
        } else {
            SealedHtml sealed(document_);
            sealed.parse(html);
            sealed.fill_empty_target();
        }
    }
}

bool RichDocumentBuilder::assemble_batch(int most) {
    const int count = fragment_count();
    if (!refusal_.isEmpty() || most < 1 || next_chapter_ >= count) return next_chapter_ < count;
    UndoPaused paused(document_);
    // Appended chapters are laid out lazily, as after setHtml.
    LayoutRest resting(document_);
    if (scratch_ == nullptr) scratch_ = std::make_unique<SealedHtml>(document_);
    // One change for the whole batch, for whoever listens to the document.
    cursor_.beginEditBlock();

    for (int done = 0; done < most && next_chapter_ < count; ++done) {
        const size_t i = static_cast<size_t>(next_chapter_);
        // Offsets were checked to ascend within the text.
        const qsizetype start = chapter_offsets_[i];
        const qsizetype end = i + 1 < chapter_offsets_.size() ? qsizetype{chapter_offsets_[i + 1]} : text_.size();
        scratch_->parse(strip_fragment_markers(QString::fromUtf8(text_.constData() + start, end - start)));

        if (next_chapter_ > 0) cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        const int position = cursor_.position();
        cursor_.insertFragment(scratch_->fragment());

        // The chapter's first block keeps the format it had in its own HTML
        // (a heading level, an alignment), and carries the chapter's title.
        const QTextBlock block = document_.findBlock(position);
        if (block.isValid()) {
            QTextBlockFormat format = block.blockFormat();
            format.merge(scratch_->document().firstBlock().blockFormat());
            format.setProperty(richtext::kChapterTitleProperty, QString::fromUtf8(chapter_titles_[i]));
            QTextCursor(block).setBlockFormat(format);
        }
        ++next_chapter_;
    }
    cursor_.endEditBlock();
    if (next_chapter_ < count) return true;
    // Every chapter is in: the copies are no longer needed.
    text_.clear();
    scratch_.reset();
    return false;
}

void RichDocumentBuilder::finish() { document_.setModified(false); }

bool assemble_rich_document(const EditorRichResult& result, QTextDocument& document) {
    RichDocumentBuilder builder(result, document);
    if (!builder.refusal().isEmpty()) return false;
    builder.begin();
    builder.assemble_batch(INT_MAX);
    builder.finish();
    return true;
}

}  // namespace zun_app
