// The metrics file a panel window program writes for its screenshot test:
// "key=value" lines (the viewport's place on screen as "origin=x y", row
// rectangles as "x y w h", colours as one name), renamed into place once
// whole. The writer's side for the window programs and the reader's side for
// the tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace zun_test {

struct PanelMetrics {
    QPoint origin;
    QHash<QString, QRect> rows;
    QHash<QString, QColor> colors;
};

inline std::optional<PanelMetrics> read_panel_metrics(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    PanelMetrics m;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QString key = line.left(eq);
        const QStringList parts = line.mid(eq + 1).split(' ');
        if (key == "origin" && parts.size() == 2) {
            m.origin = QPoint(parts[0].toInt(), parts[1].toInt());
        } else if (parts.size() == 4) {
            m.rows[key] = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        } else if (parts.size() == 1) {
            m.colors[key] = QColor(parts[0]);
        }
    }
    return m;
}

// Collects the lines of a metrics file.
class PanelMetricsWriter {
public:
    void line(const char* key, const QString& value) {
        out_ += key;
        out_ += '=';
        out_ += value.toUtf8();
        out_ += '\n';
    }
    void origin(const QPoint& at) { line("origin", QStringLiteral("%1 %2").arg(at.x()).arg(at.y())); }
    void rect(const char* key, const QRect& r) {
        line(key, QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    }
    void color(const char* key, const QColor& color) { line(key, color.name(QColor::HexArgb)); }
    bool write(const QString& path) const { return write_atomically(path, out_); }

    static bool write_atomically(const QString& path, const QByteArray& bytes) {
        QFile out(path + ".part");
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
        out.close();
        return QFile::rename(path + ".part", path);
    }

private:
    QByteArray out_;
};

}  // namespace zun_test
