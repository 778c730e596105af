// The window's side of the virus scanner's folder exclusions: folders the
// user adds are excluded on their own when the setting asks for it (those
// too broad only after asking), the folders panel's requests ask first,
// and each outcome is reported by the window that asked for it.
#include <QDir>

#include "app/projects/defender/defender_paths.h"
#include "app/projects/defender/defender_service.h"
#include "app/sessions/host/tab_host.h"
#include "app/sessions/host/window_prompts.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/projects/window_projects.h"

namespace zun_app {

namespace {

QStringList native(const QStringList& folders) {
    QStringList shown;
    for (const QString& folder : folders) shown.append(QDir::toNativeSeparators(folder));
    return shown;
}

}  // namespace

void WindowProjects::exclude_added_from_defender(const QStringList& folders) {
    if (!SettingsStore::instance().value(QStringLiteral("settings/search/autoDefenderExclude")).toBool()) return;
    defender::DefenderService& service = defender::DefenderService::instance();
    if (service.running_mode() != defender::RunningMode::Active) return;
    QStringList ask;
    QStringList now;
    for (const QString& folder : defender::uncovered(folders, service.exclusions()))
        (defender::is_too_broad(folder, service.home()) ? ask : now).append(folder);
    if (!now.isEmpty()) run_defender_exclusion(now);
    if (!ask.isEmpty()) offer_defender_exclusion(ask);
}

// A scanner known to be absent is never asked about.
void WindowProjects::offer_defender_exclusion(const QStringList& folders) {
    defender::DefenderService& service = defender::DefenderService::instance();
    if (service.running_mode() == defender::RunningMode::Absent) return;
    const QStringList open = defender::uncovered(folders, service.exclusions());
    if (open.isEmpty()) return;
    if (WindowPrompts::current().ask_defender_exclusion(host_.dialog_parent(), native(open)))
        run_defender_exclusion(open);
}

void WindowProjects::run_defender_exclusion(const QStringList& folders) {
    defender::DefenderService& service = defender::DefenderService::instance();
    if (!defender_connected_) {
        defender_connected_ = true;
        connect(&service, &defender::DefenderService::cancelled, this, [this](int id) { defender_requests_.remove(id); });
        connect(&service, &defender::DefenderService::finished, this,
                [this](int id, const QStringList& added, const QStringList& failed) {
                    if (!defender_requests_.remove(id)) return;
                    if (!failed.isEmpty()) {
                        host_.show_status(tr("Could not exclude from Microsoft Defender: %1. Exclusions may be blocked "
                                             "by a policy or by Tamper Protection.")
                                              .arg(native(failed).join(QStringLiteral(", "))),
                                          kExcludeFailedMs);
                    } else if (!added.isEmpty()) {
                        host_.show_status(
                            tr("Excluded from Microsoft Defender: %1").arg(native(added).join(QStringLiteral(", "))),
                            kExcludedMs);
                    }
                });
    }
    defender_requests_.insert(service.exclude(folders));
}

}  // namespace zun_app
