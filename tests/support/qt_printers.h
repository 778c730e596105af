// Readable GoogleTest output for the Qt value types that tests compare
// (QString, QByteArray, QColor, QStringList) instead of raw bytes.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i) *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << ']';
}

inline void PrintTo(const QColor& color, std::ostream* out) {
    if (!color.isValid()) {
        *out << "QColor(invalid)";
        return;
    }
    const QRgba64 c = color.rgba64();
    *out << "QColor(" << color.name(QColor::HexArgb).toStdString() << " rgba64 " << c.red() << ',' << c.green()
         << ',' << c.blue() << ',' << c.alpha() << ')';
}
