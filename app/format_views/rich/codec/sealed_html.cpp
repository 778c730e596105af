#include "app/format_views/rich/codec/sealed_html.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

#include <utility>
#include <vector>

#include "app/format_views/rich/codec/image_decode.h"
#include "app/format_views/rich/codec/image_resources.h"

namespace zun_app {
namespace {

constexpr qsizetype kDataPictureLimit = qsizetype{16} << 20;

// The picture of a data: URL, or null when `name` is none or does not decode.
QImage data_url_picture(const QString& name) {
    if (!name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) || name.size() > kDataPictureLimit * 2)
        return {};
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma < 0) return {};
    const QString header = name.mid(5, comma - 5);
    const QStringView payload = QStringView(name).mid(comma + 1);
    const bool base64 = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive);
    const QByteArray bytes =
        base64 ? QByteArray::fromBase64(payload.toLatin1()) : QByteArray::fromPercentEncoding(payload.toUtf8());
    if (bytes.isEmpty() || bytes.size() > kDataPictureLimit) return {};
    return decode_picture(bytes, header.section(QLatin1Char(';'), 0, 0));
}

struct FormatChange {
    int position;
    int length;
    QTextCharFormat format;
};

// Every picture of `parsed` that `target` does not hold becomes the
// placeholder (a data: URL picture is decoded into the target instead), and
// background pictures it does not hold are dropped.
void seal(QTextDocument& parsed, QTextDocument& target) {
    std::vector<FormatChange> changes;
    for (QTextBlock block = parsed.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            bool changed = false;
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                const QString name = image.name();
                if (!has_image_resource(target, name)) {
                    const QImage picture = data_url_picture(name);
                    if (!picture.isNull()) {
                        add_image_resource(target, name, picture);
                    } else {
                        ensure_placeholder(target);
                        image.setName(placeholder_image_name());
                        format = image;
                        changed = true;
                    }
                }
            }
            if (format.hasProperty(QTextFormat::BackgroundImageUrl) &&
                !has_image_resource(target, format.stringProperty(QTextFormat::BackgroundImageUrl))) {
                format.clearProperty(QTextFormat::BackgroundImageUrl);
                if (format.background().style() == Qt::TexturePattern) format.clearBackground();
                changed = true;
            }
            if (changed) changes.push_back({fragment.position(), fragment.length(), std::move(format)});
        }
    }
    QTextCursor cursor(&parsed);
    for (const FormatChange& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

}  // namespace

QVariant SealedHtml::ScratchDocument::loadResource(int type, const QUrl& name) {
    // Only background pictures reach here while parsing (an <img> is looked
    // up when laid out, which this document never is).
    const QString key = name.toString();
    if (type == QTextDocument::ImageResource && has_image_resource(target_, key))
        return target_.resource(QTextDocument::ImageResource, name);
    // Never the file system: no style sheet, no picture.
    return QByteArray();
}

SealedHtml::SealedHtml(QTextDocument& target) : target_(target), scratch_(target) {
    scratch_.setUndoRedoEnabled(false);
}

void SealedHtml::parse(const QString& html) {
    scratch_.setDefaultFont(target_.defaultFont());
    scratch_.setDefaultStyleSheet(target_.defaultStyleSheet());
    scratch_.setHtml(html);
    seal(scratch_, target_);
}

int SealedHtml::first_heading_level() const { return scratch_.firstBlock().blockFormat().headingLevel(); }

void SealedHtml::fill_empty_target() {
    // A whole document inserted into an empty one keeps its first block's
    // format.
    QTextCursor cursor(&target_);
    cursor.insertFragment(fragment());
    target_.rootFrame()->setFrameFormat(scratch_.rootFrame()->frameFormat());
    target_.setMetaInformation(QTextDocument::DocumentTitle,
                               scratch_.metaInformation(QTextDocument::DocumentTitle));
}

bool SealedHtml::parses_in_place(const QTextDocument& target) {
    return target.property(kGuardedLoaderProperty).toBool();
}

void SealedHtml::parse_into(QTextDocument& target, const QString& html) {
    target.setHtml(html);
    seal(target, target);
}

}  // namespace zun_app
