// The Search, Reading and Updates pages of the settings screen. Only the
// update rows follow outside changes while the page is shown; the size of
// the stored file lists is measured when the page is built.
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help/settings_screen/settings_page_controls.h"
#include "app/help/settings_screen/settings_row_factories.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/settings/search_rules_blocks.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/slider_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "app/updates/service/update_service.h"

namespace zun_app {

namespace {

SettingsStore& store() { return SettingsStore::instance(); }

void write(const char* key, const QVariant& value) { store().setValue(QLatin1String(key), value); }

QString dim_style(int pixels) {
    return QStringLiteral("color:%1; font-size:%2px;")
        .arg(ThemeManager::instance().tokens().textDim.name(), QString::number(pixels));
}

// Sets the update button, its label and the status from the service's state.
// The status may carry feed and network texts, so it is plain text.
void refresh_update_row(QWidget* button, QLabel* label, QLabel* status) {
    using updates::State;
    const auto& service = updates::UpdateService::instance();
    const State state = service.state();
    const bool busy = state == State::Checking || state == State::Downloading || state == State::Installing;
    button->setEnabled(!busy);
    button->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);

    switch (state) {
    case State::Checking: label->setText(SettingsView::tr("Checking…")); break;
    case State::Available:
    case State::ReadyToInstall:
    case State::Installing: label->setText(SettingsView::tr("Update")); break;
    case State::Downloading:
        label->setText(SettingsView::tr("Downloading… %1%").arg(QString::number(service.progress())));
        break;
    default: label->setText(SettingsView::tr("Check now")); break;
    }

    const int64_t last = service.last_check_ms();
    QString text = last < 1 ? SettingsView::tr("never checked")
                            : QLocale().toString(QDateTime::fromMSecsSinceEpoch(last), QLocale::ShortFormat);
    QString detail;
    switch (state) {
    case State::UpToDate:
        if (!service.os_requirement().isEmpty())
            detail = SettingsView::tr("version %1 requires %2 or later")
                         .arg(service.latest_version(), service.os_requirement());
        break;
    case State::Available: detail = SettingsView::tr("version %1 available").arg(service.latest_version()); break;
    case State::ReadyToInstall:
        detail = SettingsView::tr("version %1 ready to install").arg(service.latest_version());
        break;
    case State::Failed:
        detail = service.error_text().isEmpty() ? SettingsView::tr("check failed") : service.error_text();
        break;
    default: break;
    }
    if (!detail.isEmpty()) text += QStringLiteral(" · ") + detail;
    status->setText(text);
}

}  // namespace

void SettingsView::build_search(QVBoxLayout* column) {
    column->addWidget(make_group_head(tr("Defaults")));
    column->addWidget(make_row(tr("Match case"), QString(), make_toggle("settings/search/caseSensitive")));
    column->addWidget(make_row(tr("Whole word"), QString(), make_toggle("settings/search/wholeWord")));
    column->addWidget(make_row(tr("Regular expressions"), tr("RE2"), make_toggle("settings/search/regex")));
    column->addWidget(
        make_row(tr("Automatically switch search scope"), QString(), make_toggle("settings/search/autoScope")));
    column->addWidget(make_row(tr("Wrap search"), QString(), make_toggle("settings/search/wrap")));
    column->addWidget(make_row(tr("Highlight all matches"), QString(), make_toggle("settings/search/highlight")));
    column->addWidget(make_row(tr("Keep search history between sessions"), QString(),
                               make_toggle("settings/search/persistHistory")));

    column->addWidget(make_group_head(tr("Content index")));
    const QString size = QLocale().formattedDataSize(FileTableService::free_tables_size(), 2, QLocale::DataSizeIecFormat);
    auto* links = new QLabel;
    links->setObjectName(QStringLiteral("contentIndexLinks"));
    links->setTextFormat(Qt::RichText);
    links->setText(QStringLiteral("<a href=\"clear\">%1</a> · <a href=\"open\">%2</a>")
                       .arg(tr("Clear").toHtmlEscaped(), tr("Open Folder").toHtmlEscaped()));
    connect(links, &QLabel::linkActivated, this, [this](const QString& link) {
        if (link == QLatin1String("open")) {
            const QString folder = FileTableService::free_tables_dir();
            if (QDir().mkpath(folder)) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
            return;
        }
        FileTableService::clear_free_tables();
        QTimer::singleShot(0, this, [this] { build_content(current_); });
    });
    column->addWidget(make_row(tr("Indexes and file lists take %1").arg(size), QString(), links));

    auto* blocks = new SearchRulesBlocks(column->parentWidget());
    connect(blocks, &SearchRulesBlocks::openFileRequested, this, &SettingsView::openFileRequested);
    column->addWidget(blocks);
    column->addSpacing(14);
    auto* note = new QLabel(tr("Rules of a single project: the project's … menu → Search Settings…"));
    note->setWordWrap(true);
    note->setStyleSheet(dim_style(11));
    column->addWidget(note);
}

void SettingsView::build_reading(QVBoxLayout* column) {
    column->addWidget(make_group_head(tr("Layout")));
    column->addWidget(
        make_row(tr("Page width"), QString(), make_stepper("settings/reading/pageWidth", 400, 1000, 10, tr("px"))));
    auto* zoom = new Slider(nullptr);
    zoom->configure(50, 300, QStringLiteral("%"));
    zoom->set_value(store().value(QStringLiteral("settings/reading/zoomPct")).toInt());
    connect(zoom, &Slider::changed, zoom, [](int value) { write("settings/reading/zoomPct", value); });
    column->addWidget(make_row(tr("Default zoom"), QString(), zoom));

    column->addWidget(make_group_head(tr("Reading colors")));
    Segmented* preset = make_choice({tr("Match theme"), tr("Paper")},
                                    stored_choice("settings/reading/colorPreset", {QString(), QStringLiteral("paper")}, 0),
                                    [](int index) {
                                        write("settings/reading/colorPreset",
                                              index == 1 ? QStringLiteral("paper") : QStringLiteral("theme"));
                                    });
    column->addWidget(make_row(tr("Preset"), QString(), preset));
}

void SettingsView::build_updates(QVBoxLayout* column) {
    column->addWidget(make_group_head(tr("Version")));
    QWidget* button = make_row_button(QString(), "isCheckUpdatesBtn", this);
    auto* label = button->findChild<QLabel*>(QStringLiteral("settingsResetText"));
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("updateStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->setMinimumWidth(240);
    status->setMaximumWidth(340);
    status->setStyleSheet(dim_style(12));
    refresh_update_row(button, label, status);
    auto& service = updates::UpdateService::instance();
    connect(&service, &updates::UpdateService::stateChanged, button,
            [button, label, status] { refresh_update_row(button, label, status); });
    connect(&service, &updates::UpdateService::progressChanged, button,
            [button, label, status] { refresh_update_row(button, label, status); });
    column->addWidget(make_row(tr("Current version"), QCoreApplication::applicationVersion(), button));
    column->addWidget(make_row(tr("Last checked"), QString(), status));

    column->addWidget(make_group_head(tr("Automatic updates")));
    const bool automatic = store().value(QStringLiteral("settings/updates/auto")).toBool();
    const std::string interval = store().value(QStringLiteral("settings/updates/interval")).toString().toStdString();
    Segmented* frequency = make_choice({tr("Day"), tr("Week"), tr("Month")},
                                       static_cast<int>(updates::interval_from_string(interval)), [](int index) {
                                           write("settings/updates/interval", index == 0   ? QStringLiteral("day")
                                                                              : index == 1 ? QStringLiteral("week")
                                                                                           : QStringLiteral("month"));
                                       });
    frequency->set_dimmed(!automatic);
    ToggleSwitch* toggle = make_toggle("settings/updates/auto");
    connect(toggle, &ToggleSwitch::toggled, frequency, [frequency](bool on) { frequency->set_dimmed(!on); });
    column->addWidget(make_row(tr("Automatically check for and download updates"),
                               tr("Installing always requires confirmation"), toggle));
    column->addWidget(make_row(tr("Check frequency"), QString(), frequency));
}

}  // namespace zun_app
