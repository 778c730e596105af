// Escapes the input as the preview page embeds its text. The result never
// holds "<", ">" or a raw control byte, and for valid UTF-8 input it reads
// back as JSON to exactly the input.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

#include "preview_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray escaped = diagram_preview::json_escape(input);
    if (escaped.size() < 2 || escaped.front() != '"' || escaped.back() != '"') std::abort();
    for (const char c : escaped) {
        if (c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(input);
    if (decoder.hasError()) return 0;
    // Qt's JSON reader drops a raw U+FEFF that opens a string (a browser's
    // JSON.parse keeps it); one anywhere else it keeps.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QJsonParseError error{};
    const QJsonDocument back = QJsonDocument::fromJson("[" + escaped + "]", &error);
    if (error.error != QJsonParseError::NoError || back.array().at(0).toString() != text) std::abort();
    return 0;
}
