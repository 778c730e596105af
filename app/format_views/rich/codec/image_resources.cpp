#include "app/format_views/rich/codec/image_resources.h"

#include <QObject>
#include <QPainter>
#include <QSet>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace zun_app {
namespace {

// The dynamic property of the document that points at its registry. A
// property is found in constant time, unlike a child among the document's
// frames and lists.
constexpr char kRegistryProperty[] = "zun.imageRegistry";

class ImageRegistry : public QObject {
public:
    explicit ImageRegistry(QTextDocument* document) : QObject(document) {}
    QSet<QString> names;
};

ImageRegistry* registry_of(const QTextDocument& document) {
    return dynamic_cast<ImageRegistry*>(document.property(kRegistryProperty).value<QObject*>());
}

ImageRegistry& registry_for(QTextDocument& document) {
    if (ImageRegistry* found = registry_of(document)) return *found;
    auto* registry = new ImageRegistry(&document);
    document.setProperty(kRegistryProperty, QVariant::fromValue(static_cast<QObject*>(registry)));
    return *registry;
}

}  // namespace

QString placeholder_image_name() { return QStringLiteral("zun-placeholder:picture"); }

QImage placeholder_image() {
    static const QImage image = [] {
        QImage picture(48, 36, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0xd8, 0xd8, 0xd8));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
        const QRectF frame = QRectF(picture.rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.drawRect(frame);
        painter.drawLine(frame.topLeft(), frame.bottomRight());
        painter.drawLine(frame.bottomLeft(), frame.topRight());
        return picture;
    }();
    return image;
}

void add_image_resource(QTextDocument& document, const QString& name, const QImage& image) {
    document.addResource(QTextDocument::ImageResource, QUrl(name, QUrl::TolerantMode), image);
    registry_for(document).names.insert(name);
}

bool has_image_resource(const QTextDocument& document, const QString& name) {
    const ImageRegistry* registry = registry_of(document);
    return registry != nullptr && registry->names.contains(name);
}

void ensure_placeholder(QTextDocument& document) {
    if (!has_image_resource(document, placeholder_image_name()))
        add_image_resource(document, placeholder_image_name(), placeholder_image());
}

void forget_image_resources(QTextDocument& document) {
    if (ImageRegistry* registry = registry_of(document)) registry->names.clear();
}

}  // namespace zun_app
