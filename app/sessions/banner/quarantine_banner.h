// The notice bar above a window's tab strip for what was not opened for the
// user's own protection: a file that crashed the program before, a
// binary-looking file skipped while the session was restored, or unsaved
// changes whose restore crashed the program (with Restore Anyway). One line
// of plain text at a time; every notice can be closed.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zun_app {

struct ThemeTokens;

class QuarantineBanner : public QWidget {
    Q_OBJECT

public:
    explicit QuarantineBanner(QWidget* parent = nullptr);

    // "%1 not opened: the app crashed on it".
    void showSkipped(const QString& file_name);
    // "%1 not opened: the app crashed on one of them", for a list of names
    // none of which is known to be the one.
    void showSkippedSeveral(const QString& file_names);
    // "%1 not opened: looks binary, and no plugin accepts it".
    void showSkippedBinary(const QString& file_name);
    // "Unsaved changes to %1 not restored: the app crashed on them", with
    // the Restore Anyway button.
    void showSkippedRecovery(const QString& name);
    // Any text, as it stands, without Restore Anyway.
    void show_text(const QString& text);
    void hideBanner();
    void apply_theme();

    // True from a notice until the banner is hidden again.
    bool showing() const { return !isHidden(); }
    QString text() const;

    // The style sheet for `tokens`.
    static QString style_sheet(const ThemeTokens& tokens);

signals:
    void restoreRequested();

private:
    void show_notice(const QString& text, bool offer_restore);

    QLabel* label_ = nullptr;
    QPushButton* restore_ = nullptr;
};

}  // namespace zun_app
