// Keyboard, input method, drag and drop and mouse input of the text view.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/text_view/text_view.h"

namespace zun_app {

void TextView::keyPressEvent(QKeyEvent* event) { QAbstractScrollArea::keyPressEvent(event); }
void TextView::inputMethodEvent(QInputMethodEvent* event) { QAbstractScrollArea::inputMethodEvent(event); }
QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    return QAbstractScrollArea::inputMethodQuery(query);
}
void TextView::dragEnterEvent(QDragEnterEvent* event) { QAbstractScrollArea::dragEnterEvent(event); }
void TextView::dragMoveEvent(QDragMoveEvent* event) { QAbstractScrollArea::dragMoveEvent(event); }
void TextView::dropEvent(QDropEvent* event) { QAbstractScrollArea::dropEvent(event); }
void TextView::mouseMoveEvent(QMouseEvent* event) { QAbstractScrollArea::mouseMoveEvent(event); }
void TextView::mouseReleaseEvent(QMouseEvent* event) { QAbstractScrollArea::mouseReleaseEvent(event); }
void TextView::mouseDoubleClickEvent(QMouseEvent* event) { QAbstractScrollArea::mouseDoubleClickEvent(event); }
void TextView::leaveEvent(QEvent* event) { QAbstractScrollArea::leaveEvent(event); }

}  // namespace zun_app
