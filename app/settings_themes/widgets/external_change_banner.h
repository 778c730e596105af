// The bar above a text tab whose file changed or vanished on disk: says so
// and asks whether to reload the file or keep the edited text. Styled from
// the theme tokens; a theme change while hidden restyles it at the next
// show. The tab reads change_pending() to learn that a decision waits.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zun_app {

class ExternalChangeBanner : public QWidget {
    Q_OBJECT

public:
    explicit ExternalChangeBanner(QWidget* parent);
    ~ExternalChangeBanner() override;

    // "<name> changed on disk", with "Reload" offered; pending; shown.
    void showChange(const QString& file_name);
    // "<name> deleted on disk", without "Reload"; pending; shown.
    void showDeleted(const QString& file_name);
    // The text under the tab can no longer be trusted (its mapped file was
    // changed in place): says so and offers only "Reload"; pending; shown.
    void showFrozen(const QString& file_name);
    // Nothing pending; hidden.
    void hideBanner();

    // Rebuilds the style sheet from the active tokens.
    void apply_theme();

    // From a show until a button or hideBanner() hides the bar; still set
    // while the button's signal is delivered.
    bool change_pending() const { return change_pending_; }

    QLabel* label() const { return label_; }
    QPushButton* reload_button() const { return reload_button_; }
    QPushButton* keep_button() const { return keep_button_; }

signals:
    void reloadRequested();
    void keepRequested();
    void learnMoreRequested();

private:
    void show_with(const QString& text, bool offer_reload, bool offer_keep);
    void decided();

    QLabel* label_;
    QPushButton* reload_button_;
    QPushButton* keep_button_;
    bool change_pending_ = false;
};

}  // namespace zun_app
