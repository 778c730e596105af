// The notices of the quarantine banner above a window's tab strip: files a
// restore or the last run skipped (crashed on, or binary-looking), unsaved
// changes held back because restoring them crashed the program, and taking
// a notice back once a tab shows the file it speaks of.
#pragma once

#include <QString>
#include <QStringList>

namespace zun_app {

class QuarantineBanner;
class TabHost;

class QuarantineNotices {
public:
    QuarantineNotices(TabHost& host, QuarantineBanner* banner);

    // A recovery record (".zunrec") gets no notice here; several crashed
    // files share one notice.
    void show_quarantine_notice(const QString& path);
    void show_quarantine_notice(const QStringList& paths);
    void show_binary_notice(const QString& path);
    // Unsaved changes to `name` (a file or tab name) whose record file
    // `record_file` was not restored; the banner offers Restore Anyway.
    void show_held_recovery(const QString& name, const QString& record_file);
    // Hides the banner once a tab shows the file it speaks of.
    void retract_stale_notice();

    QuarantineBanner* quarantine_banner() const { return banner_; }
    const QString& notice_path() const { return notice_path_; }

private:
    TabHost& host_;
    QuarantineBanner* banner_;
    QString notice_path_;
};

}  // namespace zun_app
