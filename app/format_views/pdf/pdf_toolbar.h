// The strip at the top of the PDF viewer tab: previous and next page, the
// page field with the page count, the zoom control, the hand and search
// tools (one of the two is always checked), Extract, and the engine label
// that shows whether the document has a text layer and opens the document
// properties. It holds no document: the tab feeds it and follows its
// signals. GUI thread only.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QIcon>
#include <QWidget>

#include "app/format_views/pdf/pdf_doc_props.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace zun_app {

class PdfPropsPopover;
class ZoomControl;
class ZoomModel;

enum class PdfGlyph : int {
    Hand = 0,
    Search = 1,
};

// The glyph as a stroke icon in `colour`, `size` pixels square; an empty
// icon for a value that names none.
QIcon pdf_icon(PdfGlyph glyph, const QColor& colour, int size);

class PdfToolbar : public QWidget {
    Q_OBJECT

public:
    // A press on the engine label this soon after the popover closed itself
    // (that same press) does not reopen it.
    static constexpr int kReopenGuardMs = 200;

    explicit PdfToolbar(QWidget* parent = nullptr);

    // The 0-based current page and the page count.
    void set_page(int current0, int count);
    void bind_zoom(ZoomModel* model);
    void focus_page_field();
    void set_doc_props(const PdfDocProps& props);
    void set_engine_info(bool text_layer);
    void activate_search() { set_tool(true); }
    // Checks the search tool (true) or the hand tool; emits toolChanged only.
    void set_search_active(bool on);
    void toggle_props_popover();
    void open_props_popover();
    // Checks the search tool (true) or the hand tool; emits toolChanged and
    // searchToggled.
    void set_tool(bool search);
    void apply_theme();
    void retint_tools();

    // The popover once it was first opened, else null.
    PdfPropsPopover* props_popover() const { return popover_; }
    // The properties last received.
    const PdfDocProps& doc_props() const { return props_; }
    bool search_checked() const;

signals:
    void prevPage();
    void nextPage();
    void pageEntered(int page1);
    void searchToggled(bool on);
    void extractRequested();
    void toolChanged(bool pan);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* make_tool(const QString& text, const QString& tool_tip, bool checkable, const char* role);
    void on_page_entered();
    void show_current_page();

    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLineEdit* page_field_ = nullptr;
    QLabel* page_total_ = nullptr;
    ZoomControl* zoom_ = nullptr;
    QToolButton* hand_ = nullptr;
    QToolButton* search_ = nullptr;
    QToolButton* extract_ = nullptr;
    QLabel* engine_ = nullptr;
    PdfPropsPopover* popover_ = nullptr;
    PdfDocProps props_;
    QElapsedTimer popover_closed_at_;
    int current_page_ = 0;
    int page_count_ = 0;
    bool text_layer_ = false;
};

}  // namespace zun_app
