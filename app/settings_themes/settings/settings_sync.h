// Flushing a QSettings and saying so when the platform store could not be
// written, so that a read-only or full configuration folder is not silent.
#pragma once

#include <QSettings>
#include <QString>

namespace zun_app {

// Writes pending changes of `settings` to disk. On failure logs
// "[WARN][settings] cannot write <what> to <file>: <reason>" and returns false.
bool flush_settings(QSettings& settings, const QString& what);

}  // namespace zun_app
