#include "app/shell/side_panel/side_panel.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

#include "app/plugin_host/process_plugins.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/settings_themes/settings/font_manager.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/settings_themes/widgets/activity_bar.h"
#include "app/shell/plugins/plugins_panel.h"

namespace zun_app {

namespace {

// The pages of the side stack, in order.
enum Page { kFolders = 0, kSearch = 1, kPlugins = 2, kSourceControl = 3 };

}  // namespace

SidePanel::SidePanel(QMainWindow& window, QObject* parent) : QObject(parent), window_(window) {
    side_stack_ = new QStackedWidget(&window_);
    side_stack_->setMinimumWidth(180);
    folders_ = new ProjectTreePanel(side_stack_);
    side_stack_->addWidget(folders_);

    find_in_files_ = new FindInFilesDock(plugin_manager(), side_stack_);
    side_stack_->addWidget(find_in_files_);

    plugins_panel_ = new PluginsPanel(side_stack_);
    plugins_panel_->setObjectName(QStringLiteral("pluginsPanel"));
    side_stack_->addWidget(plugins_panel_);

    source_control_panel_ = new SourceControlPanel(side_stack_);
    side_stack_->addWidget(source_control_panel_);
    side_stack_->setCurrentIndex(kFolders);
}

QWidget* SidePanel::build_shell(QWidget* editor_column) {
    auto* central = new QWidget(&window_);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    activity_bar_ = new ActivityBar(central);
    activity_bar_->setItemEnabled(QStringLiteral("book"), false);
    connect(activity_bar_, &ActivityBar::activated, this, &SidePanel::on_activity);

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->addWidget(side_stack_);
    splitter_->addWidget(editor_column);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(0, true);
    splitter_->setCollapsible(1, false);

    main_stack_ = new QStackedWidget(central);
    main_stack_->addWidget(splitter_);
    settings_page_ = new SettingsView(main_stack_);
    main_stack_->addWidget(settings_page_);
    connect(settings_page_, &SettingsView::closeRequested, this, &SidePanel::close_settings);

    main_stack_->setCurrentIndex(0);
    row->addWidget(activity_bar_, 0);
    row->addWidget(main_stack_, 1);

    active_panel_ = QStringLiteral("files");
    side_stack_->setCurrentIndex(kFolders);
    activity_bar_->setActive(active_panel_);
    splitter_->setSizes({side_panel_width_, 800});

    apply_panel_fonts();
    return central;
}

QWidget* SidePanel::settings_page() const { return settings_page_; }

bool SidePanel::settings_open() const {
    return main_stack_ != nullptr && settings_page_ != nullptr && main_stack_->currentWidget() == settings_page_;
}

void SidePanel::on_activity(const QString& id) {
    if (id == QLatin1String(ActivityBar::kGearId)) {
        if (!settings_open()) {
            open_settings();
        } else {
            close_settings();
        }
        return;
    }
    if (!settings_open() && id == active_panel_) {
        collapse_panel();
        return;
    }
    show_panel(id);
}

void SidePanel::show_panel(const QString& id) {
    if (main_stack_ != nullptr) main_stack_->setCurrentIndex(0);
    if (id == QLatin1String("git")) {
        side_stack_->setCurrentIndex(kSourceControl);
        emit panelShowing(id);
    } else if (id == QLatin1String("search")) {
        side_stack_->setCurrentIndex(kSearch);
        emit panelShowing(id);
        find_in_files_->focus_input();
    } else if (id == QLatin1String("plugin")) {
        side_stack_->setCurrentIndex(kPlugins);
        emit panelShowing(id);
    } else if (id == QLatin1String("files")) {
        side_stack_->setCurrentIndex(kFolders);
        emit panelShowing(id);
    } else {
        return;
    }
    if (active_panel_.isEmpty()) {
        side_stack_->show();
        // The editor column keeps the width it has.
        const QWidget* editor_column = splitter_->widget(1);
        splitter_->setSizes({side_panel_width_, std::max(1, editor_column != nullptr ? editor_column->width() : 0)});
    }
    active_panel_ = id;
    if (activity_bar_ != nullptr) activity_bar_->setActive(id);
}

void SidePanel::collapse_panel() {
    const QList<int> sizes = splitter_->sizes();
    if (!sizes.isEmpty() && sizes.front() > 0) side_panel_width_ = sizes.front();
    side_stack_->hide();
    active_panel_.clear();
    if (activity_bar_ != nullptr) activity_bar_->setActive(QString());
}

void SidePanel::on_toggle_side_bar() {
    if (!active_panel_.isEmpty()) {
        collapse_panel();
    } else {
        show_panel(QStringLiteral("files"));
    }
}

void SidePanel::toggle_source_control() {
    if (active_panel_ == QLatin1String("git")) {
        collapse_panel();
    } else {
        show_panel(QStringLiteral("git"));
    }
}

void SidePanel::on_action_find_in_files() {
    if (find_in_files_ != nullptr) show_panel(QStringLiteral("search"));
}

void SidePanel::open_settings() {
    if (main_stack_ == nullptr || settings_page_ == nullptr) return;
    main_stack_->setCurrentWidget(settings_page_);
    if (activity_bar_ != nullptr) activity_bar_->setActive(QLatin1String(ActivityBar::kGearId));
}

void SidePanel::close_settings() {
    if (main_stack_ != nullptr) main_stack_->setCurrentIndex(0);
    if (activity_bar_ != nullptr) activity_bar_->setActive(active_panel_);
}

void SidePanel::set_source_control_available(bool available) {
    if (activity_bar_ != nullptr) activity_bar_->setItemEnabled(QStringLiteral("git"), available);
    if (!available && active_panel_ == QLatin1String("git")) collapse_panel();
}

void SidePanel::apply_panel_fonts() {
    const QFont font = FontManager::instance().panelFont();
    if (folders_ != nullptr) {
        folders_->setFont(font);
        folders_->apply_content_font(font);
    }
    if (find_in_files_ != nullptr) find_in_files_->setFont(font);
    if (side_stack_ != nullptr && side_stack_->count() > kPlugins) side_stack_->widget(kPlugins)->setFont(font);
    if (source_control_panel_ != nullptr) {
        source_control_panel_->setFont(font);
        source_control_panel_->apply_content_font(font);
    }
}

}  // namespace zun_app
