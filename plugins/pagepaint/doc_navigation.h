// Which navigations a page in document mode may make: its entry page once
// and the anchors in it; web links to other hosts open outside; everything
// else is refused.
#pragma once

#include <QUrl>

namespace pagepaint {

enum class NavVerdict : int { Allow = 0, Cancel = 1, OpenOutside = 2 };

// `armed` is set for the first load of the entry and cleared by it.
NavVerdict doc_navigation(const QUrl& url, const QUrl& entry, bool link_activated, bool* armed);

// Links a page in asset mode may hand to the system: http, https and mailto.
bool opens_outside(const QUrl& url);

}  // namespace pagepaint
