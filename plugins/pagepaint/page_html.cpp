#include "page_html.h"

#include <QDir>
#include <QStandardPaths>

namespace pagepaint {

QByteArray inject_base_href(const QByteArray& html, const QByteArray& base) {
    const QByteArray element = "<base href=\"" + base + "\">";
    const qsizetype head = html.indexOf("<head>");
    if (head < 0) return element + html;
    const qsizetype after = head + 6;
    return html.left(after) + element + html.mid(after);
}

namespace {

bool is_relative_reference(QByteArrayView value) {
    if (value.isEmpty() || value.front() == '#' || value.front() == '/') return false;
    const qsizetype colon = value.indexOf(':');
    if (colon < 0) return true;
    const qsizetype slash = value.indexOf('/');
    return slash >= 0 && slash < colon;
}

}  // namespace

QByteArray absolutize_asset_refs(const QByteArray& html, const QByteArray& base) {
    QByteArray out;
    out.reserve(html.size() + html.size() / 16);
    qsizetype pos = 0;
    while (pos < html.size()) {
        const qsizetype src = html.indexOf("src=\"", pos);
        const qsizetype href = html.indexOf("href=\"", pos);
        qsizetype open = -1;
        if (src >= 0 && (href < 0 || src < href)) open = src + 5;
        else if (href >= 0) open = href + 6;
        if (open < 0) break;
        out.append(html.constData() + pos, open - pos);
        const qsizetype close = html.indexOf('"', open);
        if (close < 0) {
            pos = open;
            break;
        }
        const QByteArrayView value(html.constData() + open, close - open);
        if (is_relative_reference(value)) out.append(base);
        out.append(value.data(), value.size());
        out.append('"');
        pos = close + 1;
    }
    if (pos < html.size()) out.append(html.constData() + pos, html.size() - pos);
    return out;
}

QString user_data_folder() {
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (root.isEmpty()) return {};
    const QString folder = root + QStringLiteral("/webview2");
    if (!QDir().mkpath(folder)) return {};
    return folder;
}

}  // namespace pagepaint
