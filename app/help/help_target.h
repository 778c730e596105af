// The address of one help article and, optionally, one heading inside it;
// what banners, panels and menu items name when they explain themselves.
#pragma once

#include <QMetaType>
#include <QString>

namespace zun_app::help {

struct HelpTarget {
    QString slug;    // "20-search/find-replace"; empty names the contents page
    QString anchor;  // id of an anchored heading, or empty for the top

    bool operator==(const HelpTarget&) const = default;
};

// Registers HelpTarget with the meta-type system under its full name, so
// that it travels through queued signals and QVariant. Safe to call often.
void register_help_target_type();

}  // namespace zun_app::help

Q_DECLARE_METATYPE(zun_app::help::HelpTarget)
