// Anchor links of PDFs made from web pages or Markdown ("#getting-started")
// name a heading by its text, not a destination inside the file. The index
// maps each such name to the first page whose text holds the heading in slug
// form, skipping contents pages (pages that hold many of the names at once).
#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

#include "app/format_views/pdf/pdf_link.h"

namespace zun_app {

// The anchor name of a link into the document itself ("#intro",
// "about:blank#intro", any about: URL with a fragment), or an empty string
// for an address elsewhere or an empty fragment.
QString internal_anchor_fragment(const QUrl& url);

// The text in slug form: lower-cased letters, digits and hyphens kept,
// each run of white space between kept characters one hyphen, everything
// else dropped ("Getting   Started!" gives "getting-started").
QString anchor_slug(const QString& text);

// Builds the index a slice at a time: first the links of every page (the
// names wanted), then the text of every page. Each step works until its
// deadline has passed, at least one page per step.
class AnchorIndexBuilder {
public:
    using LinksOfPage = std::function<QList<PdfLink>(int page)>;
    using TextOfPage = std::function<QString(int page)>;

    AnchorIndexBuilder(int page_count, LinksOfPage links, TextOfPage text);

    // True once the index is complete.
    bool step(const QDeadlineTimer& deadline);
    bool finished() const { return finished_; }
    // Pages read so far over both passes, of 2 × the page count.
    int pages_read() const { return links_read_ + texts_read_; }
    int pages_to_read() const { return 2 * page_count_; }

    const QHash<QString, int>& anchor_pages() const { return pages_; }

private:
    void read_links(int page);
    void read_text(int page);

    int page_count_;
    LinksOfPage links_;
    TextOfPage text_;
    int links_read_ = 0;
    int texts_read_ = 0;
    int threshold_ = 0;
    bool finished_ = false;
    QSet<QString> wanted_;
    QList<QString> needles_;  // each wanted name as "-name-"
    QHash<QString, int> pages_;
};

}  // namespace zun_app
