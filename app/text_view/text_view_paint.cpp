// One frame of the text view's viewport.
#include <QPaintEvent>
#include <QPainter>

#include "app/text_view/text_view.h"

namespace zun_app {

void TextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
}

}  // namespace zun_app
