// The editing surface of the rich-document tab: a QTextEdit that shows its
// document as a sheet of paper centred on a canvas, scales the text with a
// zoom percentage, keeps pictures within the sheet, opens links on
// Ctrl+click, and turns dropped or pasted pictures into insertion requests.
// It knows nothing of formats or plug-ins.
//
// The sheet is centred with the scroll area's viewport margins, so that
// resizing the window never edits the document: the viewport is the sheet,
// the margins around it are the canvas (clicks there reach the text). The
// document itself only carries the constant insets of the text inside the
// sheet (56 px left and right, 40 px at the top).
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextEdit>

namespace zun_app {

class PaperTextEdit : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int kMinZoom = 50;
    static constexpr int kMaxZoom = 400;
    // The sheet at 100 %: its width, and its height when a whole page is fitted.
    static constexpr int kSheetWidth = 680;
    static constexpr double kPageHeight = 961.52;
    static constexpr int kTextInset = 56;
    static constexpr int kTopMargin = 40;
    // Pictures dropped or pasted as files are read up to this size.
    static constexpr qint64 kMaxPictureFileBytes = qint64{64} << 20;

    explicit PaperTextEdit(QWidget* parent = nullptr);

    int zoom_percent() const { return zoom_; }
    // The sheet's width at the current zoom.
    int paper_width() const;
    // The sheet in the widget's coordinates (full height).
    QRect sheet_rect() const;
    // The zoom at which the sheet fills the width beside the scroll bar, and
    // at which one page fits both that width and the height.
    int fit_width_percent() const;
    int fit_page_percent() const;

    // Clamps to 50..400; emits zoomChanged when the zoom changed.
    void set_zoom_percent(int percent);
    // Centres the sheet for the current width and zoom; cheap when nothing
    // changed. Also after loads, whose document lacks the text insets.
    void relayout_paper();
    // Gives every picture an explicit size within the sheet.
    void constrain_images();
    void apply_reading_palette();

signals:
    void zoomChanged(int percent);
    void ctrlWheelZoomed(int notches);
    void viewportResized();
    void linkActivated(const QString& href);
    void imageInsertRequested(const QByteArray& bytes, const QString& mime);
    // A dropped or pasted file that was not inserted, and why.
    void statusMessage(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // Only the document's own pictures are shown; any other name gets the
    // placeholder, never a file.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void apply_zoom_font();
    void ensure_text_insets();
    // True when the URL list was handled as pictures.
    bool insert_picture_files(const QList<QUrl>& urls);
    void forward_to_viewport(QMouseEvent* event);

    int zoom_ = 100;
    double base_point_size_ = 12.0;
};

}  // namespace zun_app
