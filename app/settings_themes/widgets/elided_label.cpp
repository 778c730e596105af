#include "app/settings_themes/widgets/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace zun_app {

ElidedLabel::ElidedLabel(const QString& full_text, QWidget* parent) : QLabel(parent), full_text_(full_text) {
    // Names and descriptions come from plug-ins: never read as markup.
    setTextFormat(Qt::PlainText);
    update_elision();
}

void ElidedLabel::set_full_text(const QString& text) {
    full_text_ = text;
    update_elision();
    updateGeometry();
}

void ElidedLabel::update_elision() {
    const QString shown = QFontMetrics(font()).elidedText(full_text_, Qt::ElideRight, width());
    if (shown != text()) setText(shown);
}

QSize ElidedLabel::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(full_text_) + 2, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update_elision();
}

}  // namespace zun_app
