// Names of the properties a rich QTextDocument carries for the format
// plug-ins, set where a document is built from a plug-in's read result (and
// when the user inserts an image), read where it is handed back for writing.
// Plain constants, so that plug-ins and the engine can share them without Qt.
#pragma once

namespace richtext {

// Opaque round-trip bytes of the reading plug-in (QByteArray).
inline constexpr char kPropMetadata[] = "richtext.metadata";
// The original EPUB archive (QByteArray).
inline constexpr char kPropEpubOriginal[] = "epub.original";
// Path of the EPUB package document inside the archive (QByteArray).
inline constexpr char kPropEpubOpfPath[] = "epub.opf_path";
// Scheme of the document's image resources (QString).
inline constexpr char kPropImageScheme[] = "richtext.imageScheme";
// Images of an FB2 book: a hash of image key to bytes, and key to MIME type.
inline constexpr char kPropFb2BinData[] = "fb2.binData";
inline constexpr char kPropFb2BinMime[] = "fb2.binMime";
// Images added to an EPUB book: key to bytes, and key to MIME type.
inline constexpr char kPropEpubNewImages[] = "epub.newImages";
inline constexpr char kPropEpubNewMime[] = "epub.newMime";

// Block-format property (QTextFormat::UserProperty + 2) whose presence marks
// a block as the start of a chapter; its value is the chapter's title.
inline constexpr int kChapterTitleProperty = 0x100002;

}  // namespace richtext
