// Turns a QTextDocument into the plain record a rich-format plug-in reads
// (EditorRichDocument): its HTML, title, chapter marks, images and the
// round-trip data the reading plug-in left on it. The serializer owns every
// byte the record points to, so the record is valid exactly as long as the
// serializer lives; a plug-in borrows it for one call. The layout of the
// records is pinned by editor/PluginAPI/editor_plugin_api_layout.h.
#pragma once

#include <QByteArray>

#include <string>
#include <vector>

#include "editor/PluginAPI/editor_plugin_api.h"

class QTextDocument;

namespace zun_app {

class RichDocumentSerializer {
public:
    struct OwnedImage {
        std::string name;
        std::string mime;
        QByteArray bytes;
    };

    // Reads `document` once; `target_extension` is the extension being
    // written (lower case, without its dot).
    RichDocumentSerializer(const QTextDocument& document, std::string target_extension);

    // The record points into this object: it is built and destroyed in place.
    RichDocumentSerializer(const RichDocumentSerializer&) = delete;
    RichDocumentSerializer& operator=(const RichDocumentSerializer&) = delete;
    RichDocumentSerializer(RichDocumentSerializer&&) = delete;
    RichDocumentSerializer& operator=(RichDocumentSerializer&&) = delete;

    const EditorRichDocument& doc() const { return doc_; }

private:
    QByteArray html_;
    QByteArray title_;
    QByteArray metadata_;
    QByteArray epub_original_;
    QByteArray epub_opf_path_;
    std::string target_extension_;
    std::string image_scheme_;
    std::vector<OwnedImage> images_;
    std::vector<std::string> chapter_titles_;
    std::vector<EditorRichImage> image_records_;
    std::vector<EditorRichChapterW> chapter_records_;
    EditorRichDocument doc_{};
};

}  // namespace zun_app
