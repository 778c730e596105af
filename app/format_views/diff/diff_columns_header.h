// The strip over the two columns of a diff, saying what each shows: HEAD
// (with the revision) and the index for a staged diff, the index and the
// working tree for an unstaged one.
#pragma once

#include <QString>
#include <QWidget>

#include "app/format_views/diff/diff_model.h"

class QPainter;

namespace zun_app {

class DiffColumnsHeader : public QWidget {
    Q_OBJECT

public:
    // `model` is the tab's and outlives the header.
    DiffColumnsHeader(const DiffModel* model, QWidget* parent = nullptr);

    struct Cell {
        QString title;
        QString subtitle;
    };
    Cell left_cell() const;
    Cell right_cell() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paint_cell(QPainter& painter, int x0, int x1, const Cell& cell) const;

    const DiffModel* model_;
};

}  // namespace zun_app
