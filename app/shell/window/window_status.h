// The title and the status strip of a window. The title names the current
// document and the current project; the status strip is refilled from the
// current tab on every call, so no segment is left over from the tab shown
// before. Also the fonts of the window's own strips and the rule-file errors
// it reports.
#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;

namespace zun_app {

class EditorStatusBar;
class EditorTabWidget;
class ScanStatusSegment;
class TabHost;
class WindowProjects;
struct RuleFileError;

class WindowStatus : public QObject {
    Q_OBJECT

public:
    static constexpr int kRuleErrorMs = 8000;

    // Adds the scan status segment and the editor's segments to the
    // window's status bar; `strip` is the tab container whose fonts follow.
    WindowStatus(QMainWindow& window, TabHost& tabs, EditorTabWidget* strip, const WindowProjects& projects,
                 QObject* parent = nullptr);

    EditorStatusBar* editor_status_bar() const { return editor_status_; }
    ScanStatusSegment* scan_status() const { return scan_status_; }

    void update_title();
    void update_status_segments();
    void apply_ui_fonts();
    // Shows a rule-file error (the caller decides which window reports).
    void report_rule_file_error(const RuleFileError& error);
    // The errors the rule files hold already.
    void report_rule_errors_so_far();

private:
    QMainWindow& window_;
    TabHost& tabs_;
    QPointer<EditorTabWidget> strip_;
    const WindowProjects& projects_;
    ScanStatusSegment* scan_status_ = nullptr;
    EditorStatusBar* editor_status_ = nullptr;
};

}  // namespace zun_app
