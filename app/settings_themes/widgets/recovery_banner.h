// The bar above a document that reopened with unsaved changes kept from
// the last session which cannot be applied silently: explains why and
// offers to apply them, open the kept text beside the file, or discard
// them. The tab decides the state and hides the bar when the decision is
// carried out; the bar never hides itself on a click.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zun_app {

class RecoveryBanner : public QWidget {
    Q_OBJECT

public:
    explicit RecoveryBanner(QWidget* parent);
    ~RecoveryBanner() override;

    // Each show sets the text, shows or hides "Apply" and "Open beside",
    // and shows the bar; `name` is the file's name.
    void show_conflict(const QString& name, bool offer_beside);
    void show_not_applicable(const QString& name, int unfit, int total);
    void show_not_fitting(const QString& name, int count);
    void show_base_missing(const QString& name);
    void show_file_missing(const QString& name);
    void show_failed();
    // The given text; "Apply" and "Open beside" as `buttons` says.
    void show_with(const QString& text, bool buttons);
    void hide_banner();

    // Rebuilds the style sheet from the active tokens.
    void apply_theme();

    QLabel* label() const { return label_; }
    QPushButton* apply_button() const { return apply_button_; }
    QPushButton* beside_button() const { return beside_button_; }
    QPushButton* discard_button() const { return discard_button_; }

signals:
    void applyRequested();
    void besideRequested();
    void discardRequested();
    void learnMoreRequested();

private:
    void show_state(const QString& text, bool apply, bool beside);

    QLabel* label_;
    QPushButton* apply_button_;
    QPushButton* beside_button_;
    QPushButton* discard_button_;
};

}  // namespace zun_app
