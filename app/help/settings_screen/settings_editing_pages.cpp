// The Editor, Indentation and Files pages of the settings screen. Every
// control shows what is stored when the page is built and writes the store
// on every change; a stored text no option matches selects the fallback
// option and stays stored as it is.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "app/editor_tab/helpers/encoding_display_name.h"
#include "app/help/settings_screen/settings_page_controls.h"
#include "app/help/settings_screen/settings_row_factories.h"
#include "app/help/settings_screen/settings_rows_support.h"
#include "app/help/settings_screen/settings_view.h"
#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/picker_control.h"
#include "app/settings_themes/widgets/recent_menu_item.h"
#include "app/settings_themes/widgets/segmented_control.h"
#include "app/settings_themes/widgets/stepper_control.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "editor/encoding/text_encoding.h"

namespace zun_app {

namespace {

SettingsStore& store() { return SettingsStore::instance(); }

void write(const char* key, const QVariant& value) { store().setValue(QLatin1String(key), value); }

// The sample lines of the indentation preview: depth and text.
constexpr std::array<std::pair<int, const char*>, 6> kIndentSample = {{
    {0, "void reindex(Snapshot s) {"},
    {1, "for (auto& p : s.pieces) {"},
    {2, "if (p.dirty)"},
    {3, "rebuild(p);"},
    {1, "}"},
    {0, "}"},
}};

const QStringList kIndentWidths = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("8")};

// The rich text of the indentation preview, from the stored type and width:
// an arrow per level for tabs, else the width's count of middle dots.
QString indent_preview_html() {
    const bool tabs = store().value(QStringLiteral("settings/indent/type")).toString() == QLatin1String("tabs");
    const int width = store().value(QStringLiteral("settings/indent/width")).toInt();
    const QString unit = tabs ? QStringLiteral("\u2192") : QString(std::max(0, width), QChar(0x00B7));
    QString html = QStringLiteral("<div style='font-family:monospace; font-size:13px; color:%1; white-space:pre;'>")
                       .arg(ThemeManager::instance().tokens().text.name());
    for (const auto& [depth, text] : kIndentSample)
        html += QStringLiteral("%1%2<br/>").arg(unit.repeated(depth).toHtmlEscaped(),
                                               QString::fromUtf8(text).toHtmlEscaped());
    return html + QStringLiteral("</div>");
}

}  // namespace

void SettingsView::build_editor(QVBoxLayout* column) {
    column->addWidget(make_group_head(tr("Display")));
    column->addWidget(make_row(tr("Line numbers"), QString(), make_toggle("settings/editor/lineNumbers")));
    column->addWidget(make_row(tr("Current line highlight"), QString(), make_toggle("settings/editor/currentLine")));
    column->addWidget(make_row(tr("Wrap long lines"), tr("Word wrap"), make_toggle("settings/editor/wordWrap")));
    Segmented* whitespace =
        make_choice({tr("None"), tr("Selection only"), tr("All")},
                    stored_choice("settings/editor/whitespace", {QStringLiteral("none"), QString(), QStringLiteral("all")}, 1),
                    [](int index) {
                        write("settings/editor/whitespace", index == 0   ? QStringLiteral("none")
                                                            : index == 1 ? QStringLiteral("selection")
                                                                         : QStringLiteral("all"));
                    });
    column->addWidget(make_row(tr("Show whitespace characters"), QString(), whitespace));
    column->addWidget(make_row(tr("Line ending markers"), tr("CR, LF and CRLF are drawn as different arrows"),
                               make_toggle("settings/editor/eolMarkers")));
    column->addWidget(make_row(tr("Code folding markers"), QString(), make_toggle("settings/editor/foldMarkers")));
    column->addWidget(make_row(tr("Column grid for wide characters"),
                               tr("CJK characters and emoji occupy a whole number of columns"),
                               make_toggle("settings/editor/cellGrid")));
    column->addWidget(
        make_row(tr("Caret width"), QString(), make_stepper("settings/editor/caretWidth", 1, 4, 1, tr("px"))));
}

void SettingsView::build_indent(QVBoxLayout* column) {
    const bool auto_detect = store().value(QStringLiteral("settings/indent/autoDetect")).toBool();
    column->addWidget(make_group_head(tr("Indentation")));

    QLabel* preview = make_preview_label();
    preview->setText(indent_preview_html());
    const auto refresh = [preview] { preview->setText(indent_preview_html()); };

    Segmented* type = make_choice({tr("Tabs"), tr("Spaces")},
                                  stored_choice("settings/indent/type", {QStringLiteral("tabs")}, 1),
                                  [refresh](int index) {
                                      write("settings/indent/type",
                                            index == 0 ? QStringLiteral("tabs") : QStringLiteral("spaces"));
                                      refresh();
                                  });
    type->set_dimmed(auto_detect);
    column->addWidget(make_row(tr("Indent type"), QString(), type));

    const QString stored_width = QString::number(store().value(QStringLiteral("settings/indent/width")).toInt());
    const qsizetype width_index = kIndentWidths.indexOf(stored_width);
    Segmented* width = make_choice(kIndentWidths, width_index >= 0 ? static_cast<int>(width_index) : 2,
                                   [refresh](int index) {
                                       if (index < 0 || index >= kIndentWidths.size()) return;
                                       write("settings/indent/width", kIndentWidths.at(index).toInt());
                                       refresh();
                                   });
    width->set_dimmed(auto_detect);
    column->addWidget(make_row(tr("Indent size"), tr("Tab width in columns"), width));

    auto* detect = new ToggleSwitch;
    detect->setChecked(auto_detect);
    connect(detect, &ToggleSwitch::toggled, detect, [type, width](bool on) {
        write("settings/indent/autoDetect", on);
        type->set_dimmed(on);
        width->set_dimmed(on);
    });
    column->addWidget(make_row(tr("Auto-detect from open file"), tr("Guess type and width from content"), detect));
    column->addWidget(make_row(tr("Auto-indent new line"), QString(), make_toggle("settings/indent/autoIndent")));
    column->addSpacing(12);
    column->addWidget(preview);
}

void SettingsView::build_files(QVBoxLayout* column) {
    using editor::encoding::kAllEncodings;
    column->addWidget(make_group_head(tr("Encoding and format")));
    auto* encoding = new Picker(nullptr);
    encoding->setObjectName(QStringLiteral("newDocEncodingPicker"));
    QStringList names;
    for (const auto value : kAllEncodings) names.append(encoding_display_name(value));
    encoding->set_items(names);
    encoding->set_value(encoding_display_name(EditorSettings::instance().newDocumentEncoding()));
    connect(encoding, &Picker::changed, encoding, [names](const QString& name) {
        const qsizetype index = names.indexOf(name);
        if (index < 0) return;
        const std::string_view id = editor::encoding::to_id(kAllEncodings.at(static_cast<size_t>(index)));
        write("settings/file/encoding", QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())));
    });
    column->addWidget(make_row(tr("Encoding for new documents"), QString(), encoding));
    Segmented* eol = make_choice(
        {QStringLiteral("LF"), QStringLiteral("CRLF"), QStringLiteral("CR")},
        stored_choice("settings/file/eol", {QString(), QStringLiteral("crlf"), QStringLiteral("cr")}, 0),
        [](int index) {
            write("settings/file/eol", index == 0   ? QStringLiteral("lf")
                                       : index == 1 ? QStringLiteral("crlf")
                                                    : QStringLiteral("cr"));
        });
    column->addWidget(make_row(tr("Line ending"), tr("EOL"), eol));
    column->addWidget(make_row(tr("Large file threshold"), tr("Above this — LargeText mode (mmap)"),
                               make_stepper("settings/file/bigFileMiB", 1, 512, 1, tr("MiB"))));

    column->addWidget(make_group_head(tr("Recent files")));
    column->addWidget(make_row(tr("\"Open Recent\" list length"),
                               tr("How many files to keep in File → Open Recent. 0 disables history."),
                               make_stepper("settings/file/recentFilesMax", 0, 30, 1, tr("files"))));

    column->addWidget(make_group_head(tr("Session")));
    column->addWidget(make_row(tr("Restore tabs on startup"),
                               tr("Reopen files that were open at last close. Only the main window remembers its "
                                  "session."),
                               make_toggle("settings/session/restoreTabs")));
    column->addWidget(make_row(tr("Keep unsaved changes"),
                               tr("Unsaved changes and Untitled documents come back after any close, crash or "
                                  "restart."),
                               make_toggle("settings/session/keepUnsaved")));
    auto* autosave = new QWidget;
    auto* autosave_layout = new QHBoxLayout(autosave);
    autosave_layout->setContentsMargins(0, 0, 0, 0);
    autosave_layout->setSpacing(12);
    auto* autosave_on = new ToggleSwitch(autosave);
    const bool enabled = store().value(QStringLiteral("settings/autosave/enabled")).toBool();
    autosave_on->setChecked(enabled);
    Stepper* interval = make_stepper("settings/autosave/intervalSec", 5, 600, 5, tr("s"));
    interval->setParent(autosave);
    interval->set_dimmed(!enabled);
    connect(autosave_on, &ToggleSwitch::toggled, interval, [interval](bool on) {
        write("settings/autosave/enabled", on);
        interval->set_dimmed(!on);
    });
    autosave_layout->addWidget(autosave_on);
    autosave_layout->addWidget(interval);
    column->addWidget(make_row(tr("Autosave"), tr("At a fixed interval"), autosave));

    column->addWidget(make_group_head(tr("File watching")));
    column->addWidget(make_row(tr("Watch for external file changes"), tr("Offer to reload when a file changes on disk"),
                               make_toggle("settings/file/watchExternalChanges")));
    column->addWidget(make_group_head(tr("Performance")));
    column->addWidget(make_row(tr("Large file index cache"), tr("Speeds up reopening"),
                               make_toggle("settings/file/indexCache")));
    column->addWidget(make_row(tr("Index cache"), QString(),
                               make_row_button(tr("Clear index cache"), "isClearIndexCacheBtn", this)));
}

}  // namespace zun_app
