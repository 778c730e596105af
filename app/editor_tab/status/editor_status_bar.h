// The thin strip at the bottom of a main window that describes the current
// tab: read-only state, size mode, branch, caret position, word count, page,
// image size, encoding, line separator and format, right-aligned. A passive
// display: its owner hands it every value; the one thing it reports back is
// a click on the encoding segment.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace zun_app {

// The values a status bar shows; empty texts and absent values hide their
// segments.
struct EditorStatusBarState {
    QString format;
    QString eol;
    QString encoding;
    QString large_label;  // empty: "LargeText"
    QString read_only_reason;
    bool large = false;
    bool read_only = false;
    std::optional<std::pair<int, int>> line_col;
    std::optional<int> words;
    std::optional<std::pair<int, int>> page;
    std::optional<std::pair<QSize, QSize>> image;  // source and shown size
    std::optional<QString> branch;
    bool encoding_interactive = false;
};

class EditorStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit EditorStatusBar(QWidget* parent = nullptr);
    ~EditorStatusBar() override;

    // Each setter stores its value and updates the size hint and picture.
    void setFormat(const QString& format);
    void setEol(const QString& eol);
    void setEncoding(const QString& encoding);
    // An empty label shows "LargeText".
    void setLargeText(bool on, const QString& label);
    // A non-empty reason with `on` becomes the bar's tooltip.
    void setReadOnly(bool on, const QString& reason);
    void setLineCol(int line, int col);
    void clearLineCol();
    void setWords(int words);
    void clearWords();
    void setPageInfo(int page, int count);
    void clearPageInfo();
    void setImageInfo(QSize source, QSize shown);
    void clearImageInfo();
    // An empty name hides the branch, as clearBranch does.
    void setBranch(const QString& branch);
    void clearBranch();
    // Only stores the flag: the encoding segment reacts to presses and shows
    // its own tooltip while it is on.
    void setEncodingInteractive(bool on);
    // Hides every segment and turns the interactive encoding off.
    void clear();

    QSize sizeHint() const override;
    // The laid-out rectangle of the encoding segment; null when it is hidden.
    QRect encodingSegmentRect() const;
    // The texts of the visible segments, left to right.
    QStringList segmentTexts() const;
    const EditorStatusBarState& state() const { return state_; }

signals:
    // A left press inside the interactive encoding segment, in global
    // coordinates.
    void encodingClicked(QPoint global_pos);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Segments;
    struct TextCache;
    // The segments of the current state, theme and font, built on first use
    // after a change; their texts are measured and shaped once per font.
    const Segments& segments() const;
    void changed();
    // The branch icon in `color` for this screen, rendered once per change.
    const QPixmap& branch_icon(const QString& body, const QColor& color);

    EditorStatusBarState state_;
    mutable std::unique_ptr<Segments> segments_;
    mutable std::unique_ptr<TextCache> texts_;
    QPixmap branch_icon_;
    QRgb branch_icon_color_ = 0;
    qreal branch_icon_ratio_ = 0;
};

}  // namespace zun_app
