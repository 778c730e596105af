// The small painted popover that drops down from the PDF toolbar's engine
// label with the document's properties, in three groups (document, file,
// engine) parted by separators. A frameless tool window that shows without
// taking activation; while shown, Escape or a press outside it closes it
// (the press still reaching its target) and it says so by dismissed().
// GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "app/settings_themes/widgets/floating_card.h"

#include "app/format_views/pdf/pdf_doc_props.h"

namespace zun_app {

class PdfPropsPopover : public FloatingCard {
    Q_OBJECT

public:
    static constexpr int kWidth = 296;

    struct Row {
        QString label;
        QString value;
        bool accented = false;
        bool separator = false;
    };

    explicit PdfPropsPopover(QWidget* parent = nullptr);
    ~PdfPropsPopover() override;

    // Rebuilds the rows, takes their height and repaints.
    void set_props(const PdfDocProps& props);
    // Rebuilds the rows only.
    void rebuild(const PdfDocProps& props);
    // The height the current rows need.
    int content_height() const;

    const QList<Row>& rows() const { return rows_; }
    // Shows with rounded translucent corners where the screen composites,
    // opaque and square where it does not.

signals:

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:

    QList<Row> rows_;
};

}  // namespace zun_app
