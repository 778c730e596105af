#include "app/shell/entry/startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtDebug>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/projects/project/project_file.h"
#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/sessions/journal/open_journal.h"
#include "app/sessions/session/session_marks.h"
#include "app/sessions/session/session_records.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/shell/application/editor_application.h"
#include "app/settings_themes/settings/ui_language.h"
#include "app/shell/entry/app_icon.h"
#include "app/shell/entry/command_line.h"
#include "app/shell/entry/quit_signals.h"
#include "app/shell/entry/settings_migration.h"
#include "app/shell/entry/startup_trace.h"
#include "app/shell/instance/instance_name.h"
#include "app/shell/instance/single_instance.h"
#include "app/shell/selftest/self_test.h"
#include "app/shell/window/main_window_parts.h"
#include "app/updates/install/install_notice.h"
#include "app/updates/service/update_service.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app::entry {

namespace {

QString plugin_directory(const QString& application_dir, const char* tail) {
    std::filesystem::path dir = application_dir.toStdString();
    dir /= tail;
    return QString::fromStdString(dir.lexically_normal().string());
}

// The index and file-table services' workers stop while the windows they
// report to still exist.
void stop_background_services() {
    ContentIndexService::instance().shutdown();
    FileTableService::instance().shutdown();
}

}  // namespace

QString abi_plugin_directory(const QString& application_dir) {
    return plugin_directory(application_dir, "../PlugIns");
}

QString web_plugin_directory(const QString& application_dir) {
    return plugin_directory(application_dir, "../PlugIns/webplugins");
}

void set_application_identity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Pellor"));
    QCoreApplication::setApplicationName(QStringLiteral("Zun"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.3"));
}

void run_quit_steps() {
    session::mark_clean_shutdown();
    journal::clear_pending_on_quit();
    stop_background_services();
}

void strike_crashed_files(MainWindow& window) {
    const QStringList struck = journal::promote_pending();
    if (struck.isEmpty()) return;
    window.notices().show_quarantine_notice(struck);
    session::drop_tabs(struck);
    for (const QString& path : struck) window.session_recorder().drop_from_session(path);
}

void finish_after_exec(MainWindow*& window, SingleInstance& instance, const app_restart::Launcher& launcher) {
    const bool installing = updates::UpdateService::instance().state() == updates::State::Installing;
    if (!app_restart::armed() && !installing) return;
    instance.stop();
    delete window;
    window = nullptr;
    if (installing && !updates::wait_for_installer()) return;
    if (!app_restart::relaunch(launcher)) {
        std::fprintf(stderr, "[WARN][app] restart: could not start %s\n",
                     QCoreApplication::applicationFilePath().toLocal8Bit().constData());
    }
}

std::optional<int> prepare_self_test(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (!self_test::self_test_requested(arguments)) return std::nullopt;
    const QString report_path = self_test::report_path_from_args(arguments);
    if (report_path.isEmpty()) {
        std::fputs("[ERROR][app] --self-test needs a report path\n", stderr);
        return kExitSelfTestWithoutReport;
    }
    if (!self_test::isolate_profile()) {
        std::fputs("[ERROR][app] self-test: no temporary settings dir\n", stderr);
        return kExitNoSelfTestProfile;
    }
    self_test::redirect_stderr(self_test::log_path_for(report_path));
    return std::nullopt;
}

int run(EditorApplication& app) {
    const QStringList arguments = QCoreApplication::arguments();
    const bool self_test_mode = self_test::self_test_requested(arguments);
    const QString report_path = self_test::report_path_from_args(arguments);
    if (!self_test_mode) migrate_default_settings();

    install_ui_language(stored_ui_language());
    ThemeManager::instance().initFromSettings();
    // The theme mode stands for the colour scheme, which this Qt does not
    // report; the icon follows the theme's later changes.
    follow_app_icon();
    FontManager::instance().registerUserFonts();
    FontManager::instance().applyGlobal();
    EditorSettings::instance();

    QCommandLineParser parser;
    define_command_line(parser);
    parser.process(app);
    const QStringList paths = absolute_paths(parser);

    SingleInstance instance(single_instance_name());
    if (!self_test_mode) {
        if (instance.handOverOrClaim(paths)) return kExitHandedOver;
    }

    if (updates::updates_supported()) updates::UpdateService::instance().discard_cached_downloads();
    ContentIndexService::instance();

    auto* window = new MainWindow(nullptr, MainWindow::Folders::Restore);
    window->plugins().load_plugins(QFile::encodeName(abi_plugin_directory(QCoreApplication::applicationDirPath())).toStdString());
    window->plugins().load_web_plugins(
        QFile::encodeName(web_plugin_directory(QCoreApplication::applicationDirPath())).toStdString());
    window->show();
    if (!self_test_mode) updates::show_install_notice(window);

    if (self_test_mode) {
        const int status = SelfTestRunner::run(*window, report_path);
        stop_background_services();
        delete window;
        return status;
    }

    window->session_recorder().set_session_owner();
    window->projects().persist_workspace_folders();
    if (!session::mark_running()) qInfo("Previous run did not exit cleanly");

    QStringList project_files;
    QStringList other_paths;
    for (const QString& path : paths) {
        (project::is_project_file(path) ? project_files : other_paths).append(path);
    }
    window->projects().open_startup_projects(project_files);
    strike_crashed_files(*window);
    QTimer::singleShot(0, &window->session_restorer(), &SessionRestorer::restore_session_tabs);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &run_quit_steps);
    install_quit_signals();
    OpenWays* ways = &window->open_ways();
    QObject::connect(&instance, &SingleInstance::pathsReceived, ways, &OpenWays::handle_external_open);
    QObject::connect(&app, &EditorApplication::filesOpenRequested, ways, &OpenWays::handle_external_open);
    app.flushPending();

    for (const QString& path : other_paths) ways->open_path(path);
    trace_first_frame(window);

    int status = 0;
    if (quit_requested()) run_quit_steps();
    else status = QApplication::exec();
    finish_after_exec(window, instance);
    delete window;
    return status;
}

}  // namespace zun_app::entry
