// A row of colour dots for the settings screen, the selected one ringed
// and checked; hand-painted. Setters never emit; a click on another dot
// emits changed() once.
#pragma once

#include <QSize>
#include <QStringList>
#include <QWidget>

namespace zun_app {

class SwatchRow : public QWidget {
    Q_OBJECT

public:
    explicit SwatchRow(QWidget* parent);
    ~SwatchRow() override;

    // Colour texts as QColor::fromString reads them (hexadecimal forms and
    // colour names); an index not below the new count becomes 0.
    void set_colors(const QStringList& colors);
    // Ignores an index out of range and the current one.
    void set_index(int index);

    const QStringList& colors() const { return colors_; }
    int index() const { return index_; }

    // The swatch whose 28-px cell holds x, or -1 (the 1-px gaps hit nothing).
    int swatch_at(int x) const;

    QSize sizeHint() const override;

signals:
    void changed(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList colors_;
    int index_ = 0;
};

}  // namespace zun_app
