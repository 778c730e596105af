// The help article a widget names for context help: the dynamic property
// "zunHelpContext", always a list of two strings (slug, anchor), absent on a
// widget without one. Context help reads it from the focused widget up.
#pragma once

#include "app/help/help_target.h"

class QObject;

namespace zun_app::help {

inline constexpr char kContextProperty[] = "zunHelpContext";

// Tags `object` (not null) with `target`, replacing an earlier tag; a target
// with an empty slug removes the tag, whatever its anchor.
void set_context(QObject* object, const HelpTarget& target);

// The target of the nearest object from `object` up its parent chain whose
// tag is a list of exactly two strings; empty for none or a null object.
HelpTarget context_of(const QObject* object);

}  // namespace zun_app::help
