#include "app/help/settings_screen/settings_view.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/help/settings_screen/rail_item.h"
#include "app/help/settings_screen/section_reset.h"
#include "app/help/settings_screen/settings_categories.h"
#include "app/projects/defender/defender_service.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_when_shown.h"
#include "app/settings_themes/widgets/rebuild_hold.h"
#include "app/settings_themes/widgets/vector_icon.h"
#include "app/text_view/background/sidecar_store.h"
#include "app/updates/install/platform_switches.h"
#include "app/updates/service/update_service.h"

namespace zun_app {

namespace {

constexpr char kResetIcon[] = "<path d='M4 12l5-5'/><path d='M4 12l5 5'/><path d='M4 12h11a4.5 4.5 0 0 1 0 9h-2.5'/>";

QVBoxLayout* bare_column(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

SettingsView::SettingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsView"));
    help::set_context(this, help::kSettingsLink);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    rail_ = new QWidget(this);
    rail_->setObjectName(QStringLiteral("settingsRail"));
    rail_->setAttribute(Qt::WA_StyledBackground);
    rail_->setFixedWidth(236);
    bare_column(rail_);
    root->addWidget(rail_);
    auto* right = new QWidget(this);
    QVBoxLayout* right_layout = bare_column(right);
    root->addWidget(right, 1);

    auto* toolbar = new QWidget(right);
    toolbar->setObjectName(QStringLiteral("settingsToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    toolbar->setFixedHeight(48);
    auto* toolbar_layout = new QHBoxLayout(toolbar);
    toolbar_layout->setContentsMargins(28, 0, 28, 0);
    toolbar_layout->setSpacing(12);
    auto* filter = new QLabel(tr("Search settings…"), toolbar);
    filter->setObjectName(QStringLiteral("settingsFilter"));
    filter->setFixedHeight(30);
    filter->setMaximumWidth(360);
    toolbar_layout->addWidget(filter, 1);
    toolbar_layout->addStretch(1);

    auto* reset = new QWidget(toolbar);
    reset->setObjectName(QStringLiteral("settingsResetBtn"));
    reset->setAttribute(Qt::WA_StyledBackground);
    reset->setFixedHeight(30);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setProperty("isResetButton", true);
    reset->installEventFilter(this);
    auto* reset_layout = new QHBoxLayout(reset);
    reset_layout->setContentsMargins(14, 0, 14, 0);
    reset_layout->setSpacing(7);
    reset_icon_ = new QLabel(reset);
    reset_icon_->setObjectName(QStringLiteral("settingsResetIcon"));
    reset_icon_->setFixedSize(14, 14);
    auto* reset_text = new QLabel(tr("Reset section"), reset);
    reset_text->setObjectName(QStringLiteral("settingsResetText"));
    reset_layout->addWidget(reset_icon_);
    reset_layout->addWidget(reset_text);
    toolbar_layout->addWidget(reset);
    right_layout->addWidget(toolbar);

    scroll_ = new QScrollArea(right);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->installEventFilter(this);
    right_layout->addWidget(scroll_, 1);

    theme_when_shown_ = new ThemeWhenShown(this, [this] { rebuild_for_theme(); });
    connect(&ThemeManager::instance(), &ThemeManager::themesChanged, theme_when_shown_,
            &ThemeWhenShown::on_theme_changed, Qt::QueuedConnection);

    setFocusPolicy(Qt::StrongFocus);
    apply_theme();
    build_rail();
    build_content(current_);
}

SettingsView::~SettingsView() = default;

void SettingsView::apply_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    const QString inner = QString::number(inner_radius(2));
    QString sheet;
    sheet += QStringLiteral("QWidget#settingsToolbar { background:%1; border-bottom:1px solid %2; }")
                 .arg(t.bg.name(), css_rgba(t.border));
    sheet += QStringLiteral(
                 "QLabel#settingsFilter { color:%1; background:%2; border:1px solid %3; border-radius:%4px; "
                 "padding:0 10px; font-size:12px; }")
                 .arg(t.textFaint.name(), t.panel.name(), css_rgba(t.borderStrong), inner);
    sheet += QStringLiteral("QWidget#settingsResetBtn { background:%1; border:1px solid %2; border-radius:%3px; }")
                 .arg(t.elevated.name(), css_rgba(t.borderStrong), inner);
    sheet += QStringLiteral("QLabel#settingsResetText { color:%1; background:transparent; font-size:12px; }")
                 .arg(t.text.name());
    sheet += QStringLiteral("QScrollArea#settingsScroll { background:%1; border:none; }").arg(t.bg.name());
    setStyleSheet(sheet);

    rail_->setStyleSheet(
        QStringLiteral("QWidget#settingsRail { background:%1; border-right:1px solid %2; }"
                       "QLabel#settingsRailHead { color:%3; background:%1; padding:8px 14px; font-size:11px; "
                       "font-weight:600; letter-spacing:0.6px; }")
            .arg(t.panel.name(), css_rgba(t.border), t.textDim.name()));
    if (auto* title = qobject_cast<QLabel*>(title_))
        title->setStyleSheet(QStringLiteral("color:%1; font-size:19px; font-weight:600;").arg(t.text.name()));
    reset_icon_->setPixmap(vector_icon(QLatin1String(kResetIcon), t.textDim, 14).pixmap(14, 14));
}

void SettingsView::build_rail() {
    QLayout* layout = rail_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    auto* head = new QLabel(tr("Settings"), rail_);
    head->setObjectName(QStringLiteral("settingsRailHead"));
    layout->addWidget(head);
    const int height = graphite_based() ? 29 : 32;
    for (const SettingsCategory& category : kCats) {
        if (!category_offered(category)) continue;
        const QString id = QLatin1String(category.id);
        auto* item = new RailItem(QLatin1String(category.icon), tr(category.label), id == current_, rail_);
        item->setCursor(Qt::PointingHandCursor);
        item->setFixedHeight(height);
        item->setProperty("catId", id);
        item->installEventFilter(this);
        layout->addWidget(item);
    }
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
}

void SettingsView::show_category(const QString& id) {
    const SettingsCategory* category = find_category(id);
    if (category == nullptr || !category_offered(*category) || id == current_) return;
    current_ = id;
    build_rail();
    build_content(current_);
}

void SettingsView::apply_content_width() {
    if (column_ == nullptr || scroll_ == nullptr) return;
    const int width = scroll_->viewport()->width();
    if (width < 57) return;
    column_->setFixedWidth(std::clamp(width - 56, 320, 720));
}

void SettingsView::reset_current_category() {
    reset_section(current_, page_);
    build_content(current_);
}

void SettingsView::rebuild_for_theme() {
    RebuildHold hold(this);
    apply_theme();
    build_rail();
    build_content(current_);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        if (route_click(static_cast<QWidget*>(watched))) return true;
    } else if (event->type() == QEvent::Resize && scroll_ != nullptr && watched == scroll_->viewport()) {
        apply_content_width();
    }
    return QWidget::eventFilter(watched, event);
}

bool SettingsView::route_click(QWidget* widget) {
    const auto flag = [widget](const char* name) { return widget->property(name).toBool(); };
    if (flag("isResetButton")) {
        reset_current_category();
    } else if (flag("isClearIndexCacheBtn")) {
        SidecarStore::clear_all();
    } else if (flag("isCheckDefenderBtn")) {
        check_defender_exclusions();
    } else if (flag("isCheckUpdatesBtn")) {
        route_update_click(widget);
    } else if (flag("isRestartBtn")) {
        emit restartRequested();
    } else if (const QVariant id = widget->property("catId"); id.isValid()) {
        show_category(id.toString());
    } else {
        return false;
    }
    return true;
}

void SettingsView::route_update_click(QWidget* button) {
    if (!button->isEnabled()) return;
    auto& service = updates::UpdateService::instance();
    const updates::State state = service.state();
    if (state == updates::State::Available || state == updates::State::ReadyToInstall) {
        if (updates::can_install())
            emit updateRequested();
        else
            QDesktopServices::openUrl(updates::download_page_url());
    } else {
        service.check(updates::Trigger::Manual);
    }
}

void SettingsView::check_defender_exclusions() {
    if (defender_request_ != 0) return;
    auto& service = defender::DefenderService::instance();
    if (!defender_hooked_) {
        defender_hooked_ = true;
        connect(&service, &defender::DefenderService::refreshed, this, [this](int request, bool ok) {
            on_defender_result(request, ok ? tr("Exclusion list updated") : tr("Could not read the exclusion list"));
        });
        connect(&service, &defender::DefenderService::cancelled, this,
                [this](int request) { on_defender_result(request, QString()); });
    }
    if (auto* status = findChild<QLabel*>(QStringLiteral("defenderCheckStatus"))) status->setText(tr("Checking…"));
    defender_request_ = service.refresh();
}

void SettingsView::on_defender_result(int request, const QString& status) {
    if (request != defender_request_ || request == 0) return;
    defender_request_ = 0;
    if (auto* label = findChild<QLabel*>(QStringLiteral("defenderCheckStatus"))) label->setText(status);
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zun_app
