// Opening the outside addresses of PDF links. A PDF from anywhere can hold
// any address, and the desktop's opener starts whatever program claims its
// scheme: web and mail addresses open at once, anything else (file:, smb:,
// a program's own scheme) only after the user agreed.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace zun_app {

// True for http, https and mailto.
bool opens_without_asking(const QUrl& url);

// The address as the user reads it, cut in the middle with an ellipsis when
// it is longer than `max_chars`.
QString link_address_text(const QUrl& url, int max_chars = 300);

// Asks whether to open `url`, showing the address as plain text; Cancel is
// the default button. True when the user chose Open.
bool confirm_open_link(QWidget* parent, const QUrl& url);

// Hands `url` to the desktop: at once when it opens without asking,
// otherwise when confirm_open_link agrees.
void open_outside_link(QWidget* parent, const QUrl& url);

}  // namespace zun_app
