#include "app/save_pipeline/rich_document_serializer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>
#include <QVariantHash>

#include <utility>

#include "richtext/document_properties.h"

namespace zun_app {

namespace {

void append_images(std::vector<RichDocumentSerializer::OwnedImage>& out, const QVariantHash& data,
                   const QVariantHash& mimes) {
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        RichDocumentSerializer::OwnedImage image;
        image.name = it.key().toStdString();
        image.mime = mimes.value(it.key()).toString().toStdString();
        image.bytes = it.value().toByteArray();
        out.push_back(std::move(image));
    }
}

// A pointer to the bytes, or null when there are none.
const unsigned char* bytes_or_null(const QByteArray& bytes) {
    return bytes.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(bytes.constData());
}

}  // namespace

RichDocumentSerializer::RichDocumentSerializer(const QTextDocument& document, std::string target_extension)
    : target_extension_(std::move(target_extension)) {
    html_ = document.toHtml().toUtf8();
    title_ = document.metaInformation(QTextDocument::DocumentTitle).toUtf8();
    metadata_ = document.property(richtext::kPropMetadata).toByteArray();
    epub_original_ = document.property(richtext::kPropEpubOriginal).toByteArray();
    epub_opf_path_ = document.property(richtext::kPropEpubOpfPath).toByteArray();
    image_scheme_ = document.property(richtext::kPropImageScheme).toString().toStdString();

    const QVariantHash fb2_data = document.property(richtext::kPropFb2BinData).toHash();
    const QVariantHash fb2_mime = document.property(richtext::kPropFb2BinMime).toHash();
    const QVariantHash epub_data = document.property(richtext::kPropEpubNewImages).toHash();
    const QVariantHash epub_mime = document.property(richtext::kPropEpubNewMime).toHash();
    images_.reserve(static_cast<size_t>(fb2_data.size() + epub_data.size()));
    append_images(images_, fb2_data, fb2_mime);
    append_images(images_, epub_data, epub_mime);

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QVariant title = block.blockFormat().property(richtext::kChapterTitleProperty);
        if (!title.isValid()) continue;
        chapter_titles_.push_back(title.toString().toStdString());
        chapter_records_.push_back(EditorRichChapterW{block.blockNumber(), nullptr});
    }

    // Every vector is complete: from here on nothing moves what a record
    // points at.
    image_records_.reserve(images_.size());
    for (const OwnedImage& image : images_) {
        image_records_.push_back(EditorRichImage{image.name.c_str(), image.mime.c_str(),
                                                 reinterpret_cast<const unsigned char*>(image.bytes.constData()),
                                                 static_cast<uint64_t>(image.bytes.size())});
    }
    for (size_t i = 0; i < chapter_records_.size(); ++i) chapter_records_[i].title = chapter_titles_[i].c_str();

    // A QByteArray's data is NUL-terminated, an empty one pointing at "".
    doc_.html = html_.constData();
    doc_.html_size = static_cast<uint64_t>(html_.size());
    doc_.title = title_.constData();
    doc_.metadata = bytes_or_null(metadata_);
    doc_.metadata_size = static_cast<uint64_t>(metadata_.size());
    doc_.epub_original = bytes_or_null(epub_original_);
    doc_.epub_original_size = static_cast<uint64_t>(epub_original_.size());
    doc_.epub_opf_path = epub_opf_path_.constData();
    doc_.image_scheme = image_scheme_.c_str();
    doc_.images = image_records_.empty() ? nullptr : image_records_.data();
    doc_.image_count = image_records_.size();
    doc_.chapters = chapter_records_.empty() ? nullptr : chapter_records_.data();
    doc_.chapter_count = chapter_records_.size();
    doc_.target_extension = target_extension_.c_str();
}

}  // namespace zun_app
