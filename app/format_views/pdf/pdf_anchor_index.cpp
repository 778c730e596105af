#include "app/format_views/pdf/pdf_anchor_index.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>

namespace zun_app {

QString internal_anchor_fragment(const QUrl& url) {
    const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(url.toEncoded(QUrl::FullyEncoded)));
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (text.isEmpty() || hash < 0) return {};
    const QString fragment = text.mid(hash + 1);
    if (fragment.isEmpty()) return {};
    const QStringView before = QStringView(text).left(hash);
    if (before.isEmpty() || before == QLatin1String("about:blank") || url.scheme() == QLatin1String("about"))
        return fragment;
    return {};
}

QString anchor_slug(const QString& text) {
    QString slug;
    slug.reserve(text.size());
    bool separated = false;
    for (QChar unit : text) {
        // Kra reads as the Cyrillic ka, as the headings' own slugs spell it.
        if (unit.unicode() == 0x0138) unit = QChar(0x043A);
        const QChar lower = unit.toLower();
        const char16_t u = lower.unicode();
        const bool ascii_kept = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        if (ascii_kept || (u >= 0x80 && lower.isLetterOrNumber())) {
            if (separated && !slug.isEmpty()) slug.append(QLatin1Char('-'));
            separated = false;
            slug.append(lower);
        } else if ((u >= 0x09 && u <= 0x0D) || u == 0x20 || (u >= 0x80 && lower.isSpace())) {
            separated = true;
        }
        // Anything else (punctuation, symbols, lone surrogates) changes nothing.
    }
    return slug;
}

AnchorIndexBuilder::AnchorIndexBuilder(int page_count, LinksOfPage links, TextOfPage text)
    : page_count_(std::max(0, page_count)), links_(std::move(links)), text_(std::move(text)) {
    finished_ = page_count_ == 0;
}

bool AnchorIndexBuilder::step(const QDeadlineTimer& deadline) {
    if (finished_) return true;
    do {
        if (links_read_ < page_count_) {
            read_links(links_read_++);
            if (links_read_ == page_count_) {
                if (wanted_.isEmpty()) {
                    finished_ = true;
                    return true;
                }
                threshold_ = std::max(5, static_cast<int>(wanted_.size()) / 4);
                for (const QString& anchor : std::as_const(wanted_))
                    needles_.append(QLatin1Char('-') + anchor + QLatin1Char('-'));
            }
        } else {
            read_text(texts_read_++);
            if (texts_read_ == page_count_) finished_ = true;
        }
    } while (!finished_ && !deadline.hasExpired());
    return finished_;
}

void AnchorIndexBuilder::read_links(int page) {
    for (const PdfLink& link : links_(page)) {
        const QString fragment = internal_anchor_fragment(link.url);
        if (!fragment.isEmpty()) wanted_.insert(fragment);
    }
}

void AnchorIndexBuilder::read_text(int page) {
    const QString hay = QLatin1Char('-') + anchor_slug(text_(page)) + QLatin1Char('-');
    QList<qsizetype> found;
    for (qsizetype i = 0; i < needles_.size(); ++i) {
        if (hay.contains(needles_[i])) found.append(i);
    }
    // A contents page names many headings at once: it is not their page.
    if (found.size() >= threshold_) return;
    for (qsizetype i : found) {
        const QString anchor = needles_[i].mid(1, needles_[i].size() - 2);
        if (!pages_.contains(anchor)) pages_.insert(anchor, page);
    }
}

}  // namespace zun_app
