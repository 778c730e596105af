// One painted entry of the settings screen's category rail: an icon and a
// label, with a tinted background and an accent bar while selected. It
// carries its category id in the dynamic property "catId"; the settings view
// routes its clicks.
#pragma once

#include <QString>
#include <QWidget>

namespace zun_app {

class RailItem : public QWidget {
public:
    RailItem(const QString& icon, const QString& label, bool selected, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    const QString& label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString label_;
    bool selected_ = false;
};

}  // namespace zun_app
