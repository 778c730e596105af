// A layout that places its items left to right at their size hints and
// wraps onto a new line when the next one would pass the right edge, so
// that a row of chips grows and shrinks by whole lines.
#pragma once

#include <QLayout>
#include <QList>

namespace zun_app {

class FlowLayout : public QLayout {
public:
    // `margin` becomes all four contents margins.
    FlowLayout(QWidget* parent, int margin, int horizontal_spacing, int vertical_spacing);
    ~FlowLayout() override;

    int horizontal_spacing() const { return horizontal_spacing_; }
    int vertical_spacing() const { return vertical_spacing_; }

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    // The largest minimum width and height over the items (each from -1),
    // plus the margins.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    // Walks the items over `rect` (placing them when `place`) and returns
    // the height used from the rectangle's top.
    int do_layout(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int horizontal_spacing_;
    int vertical_spacing_;
};

}  // namespace zun_app
