#include "app/settings_themes/widgets/floating_card.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/settings_themes/widgets/screen_compositing.h"

namespace zun_app {

FloatingCard::FloatingCard(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {}

FloatingCard::~FloatingCard() { remove_dismiss_filter(); }

void FloatingCard::setVisible(bool visible) {
    if (visible) {
        // Asked at every showing: a compositor may have come or gone.
        const bool translucent = screen_composites();
        if (translucent != translucent_) {
            if (testAttribute(Qt::WA_WState_Created)) destroy();
            setAttribute(Qt::WA_TranslucentBackground, translucent);
            translucent_ = translucent;
        }
    }
    QWidget::setVisible(visible);
}

void FloatingCard::dismiss() {
    emit dismissed();
    close();
}

void FloatingCard::install_dismiss_filter() {
    if (filter_installed_) return;
    qApp->installEventFilter(this);
    filter_installed_ = true;
}

void FloatingCard::remove_dismiss_filter() {
    if (!filter_installed_) return;
    qApp->removeEventFilter(this);
    filter_installed_ = false;
}

void FloatingCard::paint_face(QPainter& painter, const QRectF& frame, const QColor& fill, qreal radius) {
    if (translucent_) {
        painter.drawRoundedRect(frame, radius, radius);
    } else {
        // Nothing blends the corners here: the whole window is painted.
        painter.fillRect(rect(), fill);
        painter.drawRect(frame);
    }
}

bool FloatingCard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Escape belongs to the card while it is shown, not to a shortcut.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
        break;
    case QEvent::MouseButtonPress: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!frameGeometry().contains(global)) dismiss();
        // The press goes on to its target.
        return false;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingCard::hideEvent(QHideEvent* event) {
    remove_dismiss_filter();
    QWidget::hideEvent(event);
}

void FloatingCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zun_app
