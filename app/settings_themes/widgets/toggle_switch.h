// A painted on/off switch in the theme's colours: a rounded track with a
// round knob at its left (off) or right (on) end. It uses
// QAbstractButton::toggled; there is no animation.
#pragma once

#include <QAbstractButton>

namespace zun_app {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 34;
    static constexpr int kHeight = 18;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zun_app
