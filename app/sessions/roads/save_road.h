// The save road: Save, Save As and Export to PDF. Saving itself is each
// tab's business; the road decides when Save becomes Save As, refuses to
// write over a file another tab shows, turns a text tab saved under a rich
// format's suffix into a rich-document tab, and exports to PDF.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>

namespace zun_app {

class DocumentTab;
class TabHost;

class SaveRoad : public QObject {
    Q_OBJECT

public:
    static constexpr int kExportMessageMs = 5000;

    explicit SaveRoad(TabHost& host, QObject* parent = nullptr);

    // Saves the current tab; a tab without a file, or one whose save failed,
    // goes to Save As. True when saved.
    bool on_action_save();
    bool on_action_save_as();
    // Saves the current tab under `path`; true when saved. A text tab saved
    // under a rich reader's suffix is replaced by a rich-document tab.
    bool save_current_tab_as(const QString& path);
    // True when another tab shows `path`; the user was told and nothing was
    // written.
    bool refuses_save_over_another_tab(DocumentTab* tab, const QString& path);
    void on_action_export_pdf();
    // Saves `tab` (under `target` when given); on failure `reason` holds the
    // last status message the tab gave meanwhile, which says why.
    static bool save_tab(DocumentTab* tab, const std::optional<std::filesystem::path>& target, QString* reason);

private:
    TabHost& host_;
};

}  // namespace zun_app
