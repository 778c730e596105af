// The properties of an open PDF as display texts, one per row of the
// properties popover; an empty text leaves its row out.
#pragma once

#include <QString>

namespace zun_app {

struct PdfDocProps {
    QString title;
    QString author;
    QString created;
    QString modified;
    QString pages;
    QString page_size;
    QString file_size;
    QString pdf_version;
    QString engine;
    QString text_layer;
    QString protection;

    bool operator==(const PdfDocProps&) const = default;
};

}  // namespace zun_app
