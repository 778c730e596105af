// The pictures a rich document may show: image resources added through here
// are remembered by name, and every other picture name (a path, a file: or
// remote URL) is shown as the placeholder, so that no picture named by a
// document's HTML is ever read from disk. Qt 6.4 would otherwise load any
// local path or file: URL an <img> names, also with loadResource overridden.
#pragma once

#include <QImage>
#include <QString>

class QTextDocument;

namespace zun_app {

// The resource name the placeholder picture is registered under.
QString placeholder_image_name();
// A small grey frame with a cross: the picture shown for a missing one.
QImage placeholder_image();

// Adds `image` as the image resource `name` of `document` and remembers it.
void add_image_resource(QTextDocument& document, const QString& name, const QImage& image);
// True when `name` was added through add_image_resource (or is the
// placeholder) since the last forget_image_resources.
bool has_image_resource(const QTextDocument& document, const QString& name);
// Makes sure the placeholder is a resource of `document`.
void ensure_placeholder(QTextDocument& document);
// Forgets every remembered name; call it with QTextDocument::clear, which
// drops the resources.
void forget_image_resources(QTextDocument& document);

}  // namespace zun_app
