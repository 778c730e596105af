// A row of mutually exclusive text segments for the settings screen,
// hand-painted from the theme tokens. Setters never emit; a click on
// another segment emits changed() once.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace zun_app {

class Segmented : public QWidget {
    Q_OBJECT

public:
    explicit Segmented(QWidget* parent);
    ~Segmented() override;

    // Replaces the labels; an index not below the new count becomes 0.
    void set_options(const QStringList& options);
    // Ignores an index out of range and the current one.
    void set_index(int index);
    // A dimmed control looks faded, shows the arrow and ignores presses.
    void set_dimmed(bool dimmed);

    const QStringList& options() const { return options_; }
    int index() const { return index_; }
    bool dimmed() const { return dimmed_; }

    // Segment i's left edge and width (labels measured at 12 px).
    int segment_left(int i) const;
    int segment_width(int i) const;

    QSize sizeHint() const override;

signals:
    void changed(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList options_;
    int index_ = 0;
    bool dimmed_ = false;
};

}  // namespace zun_app
