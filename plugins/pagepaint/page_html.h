// Rewrites of a page's HTML before the renderer loads it, on UTF-8 bytes:
// a base element that makes relative references resolve against the asset
// base, or, for printing, each relative reference made absolute. Neither
// parses HTML; both look for exact byte patterns only.
#pragma once

#include <QByteArray>
#include <QString>

namespace pagepaint {

// `<base href="BASE">` (nothing in the base escaped) right after the first
// exact "<head>", or in front of everything when there is none.
QByteArray inject_base_href(const QByteArray& html, const QByteArray& base);

// Every double-quoted src="…" and href="…" value (a plain substring match,
// so data-src counts) that is relative gets the base in front. Empty values,
// values starting with "#" or "/" and values with a colon before their first
// slash stay as they are; an unclosed value ends the rewrite.
QByteArray absolutize_asset_refs(const QByteArray& html, const QByteArray& base);

// The application's local data folder followed by "/webview2", made with
// its parents; empty when there is no such location or it cannot be made.
QString user_data_folder();

}  // namespace pagepaint
