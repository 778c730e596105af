#include "app/search_panel/panel/notice_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zun_app {

Chip build_chip(QWidget* box, QVBoxLayout* layout, const QString& name, const QString& action, ChipStyle style) {
    Chip chip;
    chip.frame = new QFrame(box);
    chip.frame->setObjectName(name);
    chip.frame->setProperty("chipRole", style == ChipStyle::Warn ? QStringLiteral("warn") : QStringLiteral("info"));
    auto* row = new QHBoxLayout(chip.frame);
    row->setContentsMargins(8, 3, 6, 3);
    row->setSpacing(6);
    if (style == ChipStyle::Warn) {
        auto* mark = new QLabel(QStringLiteral("!"), chip.frame);
        mark->setObjectName(QStringLiteral("chipMark"));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(12, 12);
        row->addWidget(mark);
    }
    chip.text = new QLabel(chip.frame);
    chip.text->setObjectName(QStringLiteral("chipText"));
    chip.text->setTextFormat(Qt::PlainText);
    chip.text->setWordWrap(true);
    row->addWidget(chip.text, 1);
    chip.action = new QToolButton(chip.frame);
    chip.action->setObjectName(QStringLiteral("chipAction"));
    chip.action->setText(action);
    chip.action->setAutoRaise(true);
    chip.action->setCursor(Qt::PointingHandCursor);
    chip.action->setFocusPolicy(Qt::NoFocus);
    chip.action->setVisible(!action.isEmpty());
    row->addWidget(chip.action);
    chip.frame->hide();
    layout->addWidget(chip.frame);
    return chip;
}

}  // namespace zun_app
