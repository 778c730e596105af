// Typing any script into a widget in tests of the rich-document editor and
// its dialogs (QTest's key clicks take only ASCII).
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace zun_test {

// Types `text` into `target` as key presses, one character (a whole
// surrogate pair) each, so that any script can be typed.
inline void type_into(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(target, &release);
        i += n;
    }
}

}  // namespace zun_test
