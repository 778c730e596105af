// A horizontal track with a round knob for the settings screen, with a
// unit text at its right end; hand-painted from the theme tokens. Setters
// never emit; a left press or drag emits changed() once per distinct value.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace zun_app {

class Slider : public QWidget {
    Q_OBJECT

public:
    explicit Slider(QWidget* parent);
    ~Slider() override;

    // Stores the range (the maximum raised to at least minimum + 1) and the
    // text shown at the right end, and clamps the value into the range.
    void configure(int minimum, int maximum, const QString& suffix);
    void set_value(int value);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    const QString& suffix() const { return suffix_; }

    // The track's length (width - 72; presses are ignored below 1) and the
    // knob's offset from the track's start.
    int track_length() const;
    int knob_offset() const;

    QSize sizeHint() const override;

signals:
    void changed(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void move_to(int x);

    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    QString suffix_;
};

}  // namespace zun_app
