#include "policy_meta.h"

namespace pagepaint {

namespace {

QByteArray attribute_escaped(const QByteArray& value) {
    QByteArray out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Where the element goes: after a byte-order mark, and after a doctype that
// opens the page (white space before it allowed).
qsizetype insertion_point(const QByteArray& html) {
    qsizetype at = html.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype probe = at;
    while (probe < html.size() && is_space(html[probe])) ++probe;
    static constexpr char kDoctype[] = "<!doctype";
    const qsizetype length = qsizetype(sizeof kDoctype) - 1;
    if (html.size() - probe < length) return at;
    if (html.mid(probe, length).toLower() != kDoctype) return at;
    const qsizetype close = html.indexOf('>', probe + length);
    return close < 0 ? at : close + 1;
}

}  // namespace

QByteArray with_policy_meta(const QByteArray& html, const QByteArray& policy) {
    const QByteArray element =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" + attribute_escaped(policy) + "\">";
    QByteArray out = html;
    out.insert(insertion_point(html), element);
    return out;
}

}  // namespace pagepaint
