#include "edit_message.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace diagram_preview {

std::optional<PreviewEditEvent> parse_edit_message(const QString& message) {
    PreviewEditEvent event;
    if (message == QLatin1String("\"zun:edit-end\"")) {
        event.kind = PreviewEditEvent::EditEnd;
        return event;
    }
    if (message == QLatin1String("\"zun:edit-begin\"")) {
        event.kind = PreviewEditEvent::EditBegin;
        return event;
    }
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("t")).toString() != QLatin1String("edit")) return std::nullopt;
    const QJsonValue ls = object.value(QLatin1String("ls"));
    const QJsonValue le = object.value(QLatin1String("le"));
    const QJsonValue text = object.value(QLatin1String("text"));
    if (!ls.isDouble() || !le.isDouble() || !text.isString()) return std::nullopt;
    // A number that is not whole (or beyond 32 bits) reads as -1.
    const int first = ls.toInt(-1);
    const int end = le.toInt(-1);
    if (first < 0 || end < 0) return std::nullopt;
    QString block = text.toString();
    if (block.contains(QChar(u'\0'))) return std::nullopt;
    event.kind = PreviewEditEvent::Edit;
    event.first_line = first;
    event.end_line = end;
    event.text = std::move(block);
    return event;
}

}  // namespace diagram_preview
