// Readable GoogleTest output for the help model's records (tests only).
#pragma once

#include <ostream>

#include "app/help/articles/front_matter.h"
#include "app/help/contents/link_resolution.h"
#include "app/help/contents/toc.h"
#include "app/help/help_target.h"
#include "app/help/search/help_search.h"
#include "qt_printers.h"

namespace zun_app::help {

inline void PrintTo(const HelpTarget& target, std::ostream* out) {
    *out << "HelpTarget{\"" << target.slug.toStdString() << "\", \"" << target.anchor.toStdString() << "\"}";
}

inline void PrintTo(const ExternalUrl& link, std::ostream* out) {
    *out << "ExternalUrl{" << link.url.toString().toStdString() << '}';
}

inline void PrintTo(const InvalidLink& link, std::ostream* out) {
    *out << "InvalidLink{\"" << link.href.toStdString() << "\"}";
}

inline void PrintTo(const ArticleMeta& meta, std::ostream* out) {
    *out << "{slug ";
    ::PrintTo(meta.slug, out);
    *out << ", title ";
    ::PrintTo(meta.title, out);
    *out << ", type ";
    ::PrintTo(meta.type, out);
    *out << ", status ";
    ::PrintTo(meta.status, out);
    *out << ", applies_to ";
    ::PrintTo(meta.applies_to, out);
    *out << ", modes ";
    ::PrintTo(meta.modes, out);
    *out << ", related ";
    ::PrintTo(meta.related, out);
    *out << ", updated " << meta.updated.toString(Qt::ISODate).toStdString() << '}';
}

inline void PrintTo(const TocItem& item, std::ostream* out) {
    *out << item.number.toStdString() << " [" << item.title.toStdString() << "](" << item.slug.toStdString() << ')';
}

inline void PrintTo(const TocSection& section, std::ostream* out) {
    *out << section.number.toStdString() << ". \"" << section.title.toStdString() << "\" {";
    for (const TocItem& item : section.items) {
        PrintTo(item, out);
        *out << "; ";
    }
    *out << '}';
}

inline void PrintTo(const HelpHit& hit, std::ostream* out) {
    *out << "{" << hit.slug.toStdString() << ", \"" << hit.title.toStdString() << "\", \""
         << hit.section.toStdString() << "\", count " << hit.count << ", \"" << hit.snippet.toStdString() << "\", at "
         << hit.position << '}';
}

}  // namespace zun_app::help
