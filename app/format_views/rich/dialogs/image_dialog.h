// The card that picks a picture for the rich-document editor: a drop zone
// (drop a file or an image, or click to browse), a read-only field that
// describes what was loaded, and a caption. It reads and checks the bytes
// and keeps them with their MIME type until the tab takes them after exec()
// returned Accepted; it never touches the document.
#pragma once

#include <QByteArray>
#include <QString>

#include "app/format_views/rich/dialogs/rich_dialog_card.h"

class QLineEdit;

namespace zun_app {

class ImageDropZone;

class ImageDialog : public RichDialogCard {
    Q_OBJECT

public:
    static constexpr int kCardWidth = 460;

    explicit ImageDialog(QWidget* parent = nullptr);

    // The caption without surrounding white space.
    QString caption() const;
    // The picture as read or encoded, and its MIME type; empty until one loads.
    const QByteArray& bytes() const { return bytes_; }
    const QString& mime() const { return mime_; }

    // Asks for a picture file and loads it.
    void choose_file();
    // Loads the picture file at `path`: a file that is not a picture file
    // (by suffix) is ignored; one that cannot be read (not a regular file,
    // larger than the picture limit) or does not decode clears what was
    // loaded and says "⚠ failed to load image".
    void load_path(const QString& path);
    void set_loaded(const QByteArray& bytes, const QString& mime, const QString& label);

    // "2.5 KB", "20 KB", "1.5 MB".
    static QString human_size(qint64 bytes);

    ImageDropZone* drop_zone() const { return zone_; }
    QLineEdit* file_field() const { return file_; }
    QLineEdit* caption_field() const { return caption_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fail_load();

    ImageDropZone* zone_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLineEdit* caption_ = nullptr;
    QByteArray bytes_;
    QString mime_;
};

}  // namespace zun_app
