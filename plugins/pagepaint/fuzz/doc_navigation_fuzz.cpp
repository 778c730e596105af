// Feeds the input as a navigation of a page in document mode: byte 0 holds
// the click and armed flags, the rest is the URL. Only the entry (or an
// anchor in it) is ever allowed, only a clicked web link to another host
// opens outside, and the armed flag is spent only by the entry's own load.
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

#include "doc_navigation.h"
#include "doc_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const QUrl entry = pagepaint::doc_entry_url(pagepaint::kDocPrefix, QStringLiteral("Отчёт 1.html"));
    const bool link = (data[0] & 1) != 0;
    const bool armed_before = (data[0] & 2) != 0;
    const QUrl url(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    bool armed = armed_before;
    const pagepaint::NavVerdict verdict = pagepaint::doc_navigation(url, entry, link, &armed);
    const bool is_entry = url.scheme() == entry.scheme() && url.host() == entry.host() &&
                          url.path(QUrl::FullyDecoded) == entry.path(QUrl::FullyDecoded) && !url.hasQuery();
    if (verdict == pagepaint::NavVerdict::Allow && !is_entry) std::abort();
    if (verdict == pagepaint::NavVerdict::OpenOutside &&
        (!link || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
         url.host().isEmpty() || url.host() == entry.host()))
        std::abort();
    if (armed != armed_before && (armed || verdict != pagepaint::NavVerdict::Allow || url.hasFragment())) std::abort();
    return 0;
}
