// The content security policy of a document page as an element of the page
// itself: the web engine's scheme replies carry no headers, so the policy
// travels in a <meta http-equiv="Content-Security-Policy"> that the engine
// enforces from the start of the document.
#pragma once

#include <QByteArray>

namespace pagepaint {

// `html` with the policy element in front, after a leading byte-order mark
// and doctype (so the page keeps its standards mode). The policy is escaped
// for the attribute value.
QByteArray with_policy_meta(const QByteArray& html, const QByteArray& policy);

}  // namespace pagepaint
