// The Plugins side panel: the loaded plug-ins in a trusted and a sandboxed
// group, each row with its name, version, role and description, and a switch
// (or a "core" badge for a plug-in that cannot be switched off). The panel
// only shows the rows it is given and reports each switch the user flips;
// the window applies it.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "app/shell/plugins/plugin_row_info.h"

class QVBoxLayout;

namespace zun_app {

class PluginsPanel : public QWidget {
    Q_OBJECT

public:
    explicit PluginsPanel(QWidget* parent = nullptr);

    // Replaces the rows and rebuilds.
    void set_plugins(const QList<PluginRowInfo>& rows);
    const QList<PluginRowInfo>& rows() const { return rows_; }

    void rebuild();
    void apply_theme();

    // The style sheet for the current theme tokens.
    static QString style_sheet_for_theme();

signals:
    void pluginToggled(const QString& id, bool enabled);

private:
    QWidget* build_group(bool sandboxed, const QList<PluginRowInfo>& rows);
    QWidget* build_row(const PluginRowInfo& row);

    QVBoxLayout* list_ = nullptr;
    QList<PluginRowInfo> rows_;
};

}  // namespace zun_app
