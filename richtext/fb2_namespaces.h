// The namespaces of a FictionBook 2 file.
#pragma once

namespace richtext {

inline constexpr char kFb2Namespace[] = "http://www.gribuser.ru/xml/fictionbook/2.0";
inline constexpr char kXlinkNamespace[] = "http://www.w3.org/1999/xlink";

}  // namespace richtext
