// Paints the command palette's rows: icon, label with the matched letters in
// the accent colour, and the shortcut in a small outlined badge.
#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include "app/shell/palette/command.h"

namespace zun_app {

class CommandDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 34;

    // `shown` is the palette's list of shown commands; row i paints entry i.
    CommandDelegate(const QList<Command>* shown, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QList<Command>* shown_;
};

}  // namespace zun_app
