// A small frameless window over the program (a popup menu or card). It is
// painted with rounded translucent corners only where the screen composites
// (asked again at every showing); without a compositor the whole window is
// painted, square. While its dismissal filter is on, Escape anywhere, or a
// press outside its frame, dismisses it (the press still reaches its
// target); every way out emits dismissed() once and closes it.
#pragma once

#include <QWidget>

class QPainter;
class QRectF;

namespace zun_app {

class FloatingCard : public QWidget {
    Q_OBJECT
public:
    explicit FloatingCard(QWidget* parent);
    ~FloatingCard() override;

    void setVisible(bool visible) override;
    bool translucent() const { return translucent_; }

signals:
    void dismissed();

protected:
    void dismiss();
    void install_dismiss_filter();
    void remove_dismiss_filter();
    // The card's face with the painter's pen and brush: `frame` rounded by
    // `radius` where translucent, else the whole window filled with `fill`
    // and `frame` drawn square.
    void paint_face(QPainter& painter, const QRectF& frame, const QColor& fill, qreal radius);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool filter_installed_ = false;
    bool translucent_ = false;
};

}  // namespace zun_app
