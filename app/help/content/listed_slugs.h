// The slugs a help language's contents page lists, in its order (tests only).
#pragma once

#include <QStringList>

#include "app/help/contents/toc.h"

namespace zun_app::help {

inline QStringList listed_slugs(const QString& language) {
    QStringList slugs;
    for (const TocSection& section : load_toc(language))
        for (const TocItem& item : section.items) slugs.append(item.slug);
    return slugs;
}

}  // namespace zun_app::help
