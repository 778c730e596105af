// What the diff peek shows of one changed hunk of a buffer: its lines as
// they are in HEAD and in the buffer, the kind of change, and which of Stage
// and Revert the card offers. Filled by the editor for each peek.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace zun_app {

struct PeekModel {
    // The revision label, shown as "HEAD · <title>".
    QString title;
    // 1: the hunk changes lines; 0: it only adds lines; any other value: it
    // only removes lines.
    int32_t kind = 1;
    // The hunk's lines in HEAD, then in the buffer, in order.
    QStringList removed;
    QStringList added;
    bool pinned = false;
    // Revert is offered (the tab is not read-only).
    bool can_revert = true;
    // Stage is live (the buffer has no unsaved edits).
    bool can_stage = false;
};

}  // namespace zun_app
