#include "app/shell/plugins/plugins_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "app/settings_themes/themes/css_color.h"
#include "app/settings_themes/themes/css_font_family.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_when_shown.h"
#include "app/settings_themes/widgets/elided_label.h"
#include "app/settings_themes/widgets/rebuild_hold.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {
namespace {

const QString kCheckIcon = QStringLiteral(R"(<path d="M5 13 l4 4 9-10" fill="none"/>)");
const QString kPadlockIcon = QStringLiteral(
    R"(<path d="M7 11V8a5 5 0 0 1 10 0v3" fill="none"/><rect x="5" y="11" width="14" height="9" rx="1.5" fill="none"/>)");
const QString kBoltIcon = QStringLiteral(R"(<path d="M13 3 L6 13 h5 l-1 8 L18 11 h-5 z" fill="none"/>)");

QLabel* icon_label(const QString& body, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    const QIcon icon = vector_icon(body, color, size);
    if (!icon.isNull()) label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// A label for a text from outside the program: never read as markup.
QLabel* plain_label(const QString& text, const char* object_name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QLatin1String(object_name));
    return label;
}

}  // namespace

PluginsPanel::PluginsPanel(QWidget* parent) : QWidget(parent) {
    help::set_context(this, help::kPluginsLink);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* head = new QLabel(tr("Plugins"), this);
    head->setObjectName(QStringLiteral("pluginHead"));
    layout->addWidget(head);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pluginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    list_->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    new ThemeWhenShown(this, [this] {
        apply_theme();
        rebuild();
    });
    apply_theme();
}

void PluginsPanel::set_plugins(const QList<PluginRowInfo>& rows) {
    rows_ = rows;
    rebuild();
}

void PluginsPanel::rebuild() {
    RebuildHold hold(this);
    while (list_->count() >= 2) {
        QLayoutItem* item = list_->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QList<PluginRowInfo> trusted;
    QList<PluginRowInfo> sandboxed;
    for (const PluginRowInfo& row : rows_) (row.sandboxed ? sandboxed : trusted).append(row);
    list_->insertWidget(0, build_group(false, trusted), 0);
    list_->insertWidget(1, build_group(true, sandboxed), 0);
}

QString PluginsPanel::style_sheet_for_theme() {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    return QStringLiteral(
               "QLabel#pluginHead { color:%1; background:%2; padding:8px 10px; font-size:11px; font-weight:600; "
               "letter-spacing:0.6px; }"
               "QScrollArea#pluginScroll { background:%2; border:none; }"
               "QWidget#pluginGroupHead { background:%3; }"
               "QLabel#pluginGroupTitle { color:%4; font-size:10px; font-weight:600; letter-spacing:0.5px; }"
               "QLabel#pluginName { color:%5; font-family:%6; font-size:12px; }"
               "QLabel#pluginVer, QLabel#pluginCore { color:%4; border:1px solid %7; border-radius:3px; "
               "padding:0 4px; font-size:10px; }"
               "QLabel#pluginMeta { color:%8; font-size:11px; }"
               "QLabel#pluginEmpty { color:%8; font-size:11px; font-style:italic; }")
        .arg(t.textDim.name(), t.panel.name(), css_rgba(t.accentDim), t.textDim.name(), t.text.name(),
             css_font_families(t.mono), css_rgba(t.border), t.textFaint.name());
}

void PluginsPanel::apply_theme() {
    setStyleSheet(style_sheet_for_theme());
}

QWidget* PluginsPanel::build_group(bool sandboxed, const QList<PluginRowInfo>& rows) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    auto* group = new QWidget(this);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QWidget(group);
    head->setObjectName(QStringLiteral("pluginGroupHead"));
    auto* head_row = new QHBoxLayout(head);
    head_row->setContentsMargins(10, 6, 10, 6);
    head_row->setSpacing(8);
    head_row->addWidget(sandboxed ? icon_label(kPadlockIcon, t.warn, 16, head) : icon_label(kCheckIcon, t.add, 16, head));
    auto* title = new ElidedLabel(sandboxed ? tr("SANDBOXED  ·  WASM · isolated") : tr("TRUSTED  ·  native · C ABI v1"),
                                  head);
    title->setObjectName(QStringLiteral("pluginGroupTitle"));
    head_row->addWidget(title, 1);
    column->addWidget(head);

    for (const PluginRowInfo& row : rows) column->addWidget(build_row(row));
    if (rows.isEmpty()) {
        auto* empty = new QLabel(sandboxed ? tr("WASM tier not available yet") : tr("No plugins loaded"), group);
        empty->setObjectName(QStringLiteral("pluginEmpty"));
        empty->setContentsMargins(12, 8, 12, 10);
        column->addWidget(empty);
    }
    return group;
}

QWidget* PluginsPanel::build_row(const PluginRowInfo& info) {
    const ThemeTokens& t = ThemeManager::instance().tokens();
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("pluginRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 10, 6);
    line->setSpacing(8);
    line->addWidget(info.sandboxed ? icon_label(kPadlockIcon, t.warn, 18, row) : icon_label(kBoltIcon, t.accent, 18, row));

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(1);
    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(6);
    auto* name = new ElidedLabel(info.name, row);
    name->setObjectName(QStringLiteral("pluginName"));
    first->addWidget(name);
    if (!info.version.isEmpty()) first->addWidget(plain_label(info.version, "pluginVer", row));
    first->addStretch();
    text->addLayout(first);
    QString meta = info.role;
    if (!info.description.isEmpty()) meta += QStringLiteral("  ·  ") + info.description;
    auto* meta_label = new ElidedLabel(meta, row);
    meta_label->setObjectName(QStringLiteral("pluginMeta"));
    text->addWidget(meta_label);
    line->addLayout(text, 1);

    if (info.core) {
        auto* badge = new QLabel(tr("core"), row);
        badge->setObjectName(QStringLiteral("pluginCore"));
        line->addWidget(badge);
    } else {
        auto* toggle = new ToggleSwitch(row);
        toggle->setChecked(info.enabled);
        const QString id = info.id;
        connect(toggle, &QAbstractButton::toggled, this, [this, id](bool enabled) {
            for (PluginRowInfo& stored : rows_) {
                if (stored.id == id) stored.enabled = enabled;
            }
            emit pluginToggled(id, enabled);
        });
        line->addWidget(toggle);
    }
    return row;
}

}  // namespace zun_app
