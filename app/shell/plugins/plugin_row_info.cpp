#include "app/shell/plugins/plugin_row_info.h"

#include <QCoreApplication>
#include <QStringList>

#include <string_view>

#include "app/shell/plugins/plugin_catalog.h"
#include "editor/plugins/plugin_text.h"

namespace zun_app {
namespace {

QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The entries of a null-terminated descriptor list, read bounded.
QStringList list_entries(const char* const* list) {
    QStringList entries;
    if (list == nullptr) return entries;
    for (size_t i = 0; i < editor::kMaxDescriptorListEntries && list[i] != nullptr; ++i) {
        entries.append(utf8(editor::descriptor_text(list[i])));
    }
    return entries;
}

QString role_of(const EditorPluginInfo& info) {
    const QStringList extensions = list_entries(info.supported_extensions);
    if (!extensions.isEmpty()) {
        QStringList dotted;
        for (const QString& extension : extensions) dotted.append(u'.' + extension);
        return dotted.join(u' ');
    }
    const QStringList languages = list_entries(info.syntax_languages);
    if (!languages.isEmpty()) {
        return QCoreApplication::translate("PluginRowInfo", "syntax: %1").arg(languages.join(QStringLiteral(", ")));
    }
    struct Kind {
        uint32_t bit;
        const char* text;
    };
    static constexpr Kind kKinds[] = {
        {EDITOR_CAP_VCS, QT_TRANSLATE_NOOP("PluginRowInfo", "version control")},
        {EDITOR_CAP_RENDERER, QT_TRANSLATE_NOOP("PluginRowInfo", "renderer")},
        {EDITOR_CAP_TOOL, QT_TRANSLATE_NOOP("PluginRowInfo", "tool")},
        {EDITOR_CAP_THEME, QT_TRANSLATE_NOOP("PluginRowInfo", "theme")},
    };
    for (const Kind& kind : kKinds) {
        if ((info.capabilities & kind.bit) != 0) return QCoreApplication::translate("PluginRowInfo", kind.text);
    }
    return QStringLiteral("\u2014");
}

}  // namespace

QString translate_plugin_text(const char* text) {
    if (text == nullptr) return {};
    const std::string_view bounded = editor::descriptor_text(text);
    const QByteArray source(bounded.data(), static_cast<qsizetype>(bounded.size()));
    return QCoreApplication::translate(kPluginCatalogContext, source.constData());
}

PluginRowInfo plugin_row_info(const EditorPluginInfo& info, bool enabled) {
    PluginRowInfo row;
    row.id = utf8(editor::descriptor_text(info.id));
    row.name = info.name != nullptr ? translate_plugin_text(info.name) : row.id;
    row.version = utf8(editor::descriptor_text(info.version));
    row.role = role_of(info);
    row.description = translate_plugin_text(info.description);
    row.enabled = enabled;
    return row;
}

PluginRowInfo core_plugin_row_info(const QJsonObject& metadata) {
    PluginRowInfo row;
    row.id = metadata.value(QLatin1String("id")).toString();
    row.name = translate_plugin_text(metadata.value(QLatin1String("name")).toString().toUtf8().constData());
    row.version = metadata.value(QLatin1String("version")).toString();
    row.role = QCoreApplication::translate("PluginRowInfo", "web preview");
    row.core = true;
    return row;
}

}  // namespace zun_app
