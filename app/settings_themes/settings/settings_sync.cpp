#include "app/settings_themes/settings/settings_sync.h"

#include "editor/io/log.h"

namespace zun_app {

bool flush_settings(QSettings& settings, const QString& what) {
    settings.sync();
    const QSettings::Status status = settings.status();
    if (status == QSettings::NoError) return true;
    const char* reason = status == QSettings::AccessError ? "the file or its folder cannot be written"
                                                          : "the stored file is malformed";
    const QString message =
        QStringLiteral("cannot write %1 to %2: %3").arg(what, settings.fileName(), QString::fromLatin1(reason));
    editor::log_line(editor::LogLevel::Warn, "settings", message.toStdString());
    return false;
}

}  // namespace zun_app
