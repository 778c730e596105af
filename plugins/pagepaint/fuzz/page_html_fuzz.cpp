// Feeds the input as a page to both page rewrites. Each only inserts the
// base: taking every inserted base out again gives the input back, and the
// base element goes in exactly once.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "page_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray base = "zun-asset://assets/";
    const QByteArray html(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray element = "<base href=\"" + base + "\">";
    const QByteArray injected = pagepaint::inject_base_href(html, base);
    const qsizetype at = injected.indexOf(element);
    if (at < 0 || injected.size() != html.size() + element.size()) std::abort();
    const qsizetype head = html.indexOf("<head>");
    if (at != (head < 0 ? 0 : head + 6)) std::abort();
    if (QByteArray(injected).remove(at, element.size()) != html) std::abort();

    if (html.contains(base)) return 0;  // the check below could not tell inserted bases apart
    const QByteArray absolute = pagepaint::absolutize_asset_refs(html, base);
    if (QByteArray(absolute).replace(base, QByteArray()) != html) std::abort();
    return 0;
}
