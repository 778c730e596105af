// A number with minus and plus buttons for the settings screen,
// hand-painted from the theme tokens. Setters never emit; a press on minus
// or plus that changes the value emits changed() once (no auto-repeat).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace zun_app {

class Stepper : public QWidget {
    Q_OBJECT

public:
    explicit Stepper(QWidget* parent);
    ~Stepper() override;

    // Stores the range, the step (below 2 becomes 1) and the unit shown
    // after the number, and clamps the value into the range.
    void configure(int minimum, int maximum, int step, const QString& suffix);
    void set_value(int value);
    // A dimmed control looks faded, shows the arrow and ignores presses.
    void set_dimmed(bool dimmed);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int step() const { return step_; }
    int value() const { return value_; }
    const QString& suffix() const { return suffix_; }
    bool dimmed() const { return dimmed_; }

    // Where the number and the suffix are drawn: the pair is centred as one
    // group, the suffix 2 px after the number (an empty rect without one).
    QRect number_rect() const;
    QRect suffix_rect() const;

    QSize sizeHint() const override;

signals:
    void changed(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int step_ = 1;
    int value_ = 0;
    QString suffix_;
    bool dimmed_ = false;
};

}  // namespace zun_app
