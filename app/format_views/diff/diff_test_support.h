// What the body and tab tests share: small diff models written row by row,
// items as text, and mouse events sent straight to a widget.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <string>

#include "app/format_views/diff/diff_layout.h"
#include "app/format_views/diff/diff_model.h"

namespace zun_test {

inline zun_app::DiffRow context_row(int left, int right, const QString& text = QStringLiteral("same")) {
    return {zun_app::kDiffRowContext, left, right, text, {}};
}
inline zun_app::DiffRow removed_row(int left, const QString& text = QStringLiteral("old"), int right = 0) {
    return {zun_app::kDiffRowRemoved, left, right, text, {}};
}
inline zun_app::DiffRow added_row(int right, const QString& text = QStringLiteral("new"), int left = 0) {
    return {zun_app::kDiffRowAdded, left, right, text, {}};
}
inline zun_app::DiffHunk hunk(int old_start, int old_count, int new_start, int new_count,
                              const QString& header = QString()) {
    return {old_start, old_count, new_start, new_count,
            header.isEmpty() ? QStringLiteral("@@ -%1,%2 +%3,%4 @@ context").arg(old_start).arg(old_count).arg(new_start).arg(new_count)
                             : header};
}

inline zun_app::DiffModel diff_model(std::initializer_list<zun_app::DiffRow> rows,
                                     std::initializer_list<zun_app::DiffHunk> hunks, int staged = 0,
                                     const QString& path = QStringLiteral("/home/u/проект/src/main.cpp")) {
    zun_app::DiffModel model;
    model.rows = rows;
    model.hunks = hunks;
    for (const zun_app::DiffRow& row : model.rows) {
        if (row.kind == zun_app::kDiffRowAdded) ++model.added;
        if (row.kind == zun_app::kDiffRowRemoved) ++model.removed;
    }
    model.abs_path = path;
    model.file_name = path.section(QLatin1Char('/'), -1);
    model.folder_name = path.section(QLatin1Char('/'), -2, -2);
    model.staged = staged;
    model.revision = QStringLiteral("1a2b3c4");
    return model;
}

// Items as "B0 R0 R1": a band and its hunk, a row and its index.
template <class Items>
std::string items_text(const Items& items) {
    std::string text;
    for (const zun_app::DiffItem& item : items) {
        if (!text.empty()) text += ' ';
        text += (item.kind == zun_app::kItemBand ? "B" : "R") + std::to_string(item.index);
    }
    return text;
}

// A press of `button` (or, for a move, no button) at `at`.
inline void send_mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const bool move = type == QEvent::MouseMove;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), move ? Qt::NoButton : button,
                      move ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace zun_test
