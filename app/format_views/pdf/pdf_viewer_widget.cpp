#include "app/format_views/pdf/pdf_viewer_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QVBoxLayout>

#include <cmath>

#include "app/editor_tab/find/find_bar.h"
#include "app/format_views/pdf/linked_pdf_view.h"
#include "app/format_views/pdf/pdf_document_source.h"
#include "app/format_views/pdf/pdf_page_list.h"
#include "app/format_views/pdf/pdf_page_search_model.h"
#include "app/format_views/pdf/pdf_props_reading.h"
#include "app/format_views/pdf/pdf_toolbar.h"
#include "app/format_views/pdf/qt_pdf_unfreeable.h"
#include "app/format_views/zoom/zoom_model.h"
#include "app/help/help_context.h"
#include "app/help/help_links.h"
#include "editor/io/atomic_file_writer.h"
#include "editor/io/regular_file.h"

namespace zun_app {

PdfViewerWidget::PdfViewerWidget(QWidget* parent) : DocumentTab(parent) {
    help::set_context(this, help::kPdfLink);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new PdfToolbar(this);
    column->addWidget(toolbar_, 0);
    auto* row = new QWidget(this);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(0);
    page_list_ = new PdfPageList(this);
    row_layout->addWidget(page_list_, 0);

    document_ = new QPdfDocument(this);
    search_model_ = new PdfPageSearchModel(this);
    search_model_->setDocument(document_);

    // QPdfView registers a scroller gesture that outlives it.
    view_ = qt_pdf_unfreeable([row] { return new LinkedPdfView(row); });
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->set_highlight_model(search_model_);
    view_->setDocument(document_);
    view_->installEventFilter(this);
    row_layout->addWidget(view_, 1);
    column->addWidget(row, 1);

    find_bar_ = new FindBar(this);
    find_bar_->set_pdf_mode(true);
    find_bar_->hide();
    column->addWidget(find_bar_, 0);

    connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &PdfViewerWidget::on_current_page_changed);
    connect(toolbar_, &PdfToolbar::prevPage, this,
            [this] { jump_to(view_->pageNavigator()->currentPage() - 1); });
    connect(toolbar_, &PdfToolbar::nextPage, this,
            [this] { jump_to(view_->pageNavigator()->currentPage() + 1); });
    connect(toolbar_, &PdfToolbar::pageEntered, this, [this](int page1) { jump_to(page1 - 1); });
    connect(page_list_, &PdfPageList::pageActivated, this, &PdfViewerWidget::jump_to);

    zoom_model_ = new ZoomModel(this);
    toolbar_->bind_zoom(zoom_model_);
    view_->set_wheel_zoom([this](int notches) { zoom_model_->apply_wheel(notches); });

    connect(toolbar_, &PdfToolbar::toolChanged, this, [this](bool pan) {
        view_->set_pan_mode(pan);
        view_->viewport()->setCursor(pan ? Qt::OpenHandCursor : Qt::ArrowCursor);
    });
    connect(zoom_model_, &ZoomModel::changed, this, [this](int percent, FitMode fit) {
        if (fit == FitMode::None) apply_zoom(percent);
    });
    connect(zoom_model_, &ZoomModel::fitRequested, this, [this](FitMode mode) {
        view_->setZoomMode(mode == FitMode::Width ? QPdfView::ZoomMode::FitToWidth : QPdfView::ZoomMode::FitInView);
        // Qt 6.4 keeps reporting a zoom factor of 1 in the fit modes; the
        // percentage comes from the placed pages once they are laid out.
        QMetaObject::invokeMethod(this, &PdfViewerWidget::show_fit_percent, Qt::QueuedConnection);
    });
    connect(view_, &QPdfView::zoomFactorChanged, this, [this](qreal factor) {
        if (zoom_model_->fit() != FitMode::None) zoom_model_->set_fit_percent(static_cast<int>(std::lround(factor * 100)));
    });

    add_shortcut({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { zoom_model_->actual_size(); });
    add_shortcut({QKeySequence(Qt::CTRL | Qt::Key_1)}, [this] { zoom_model_->request_fit(FitMode::Width); });
    add_shortcut({QKeySequence(Qt::CTRL | Qt::Key_2)}, [this] { zoom_model_->request_fit(FitMode::Page); });
    // Ctrl+G moves to the page field; where the platform's Find Next keys
    // name it too, they keep F3 only.
    const QKeySequence page_field_keys(Qt::CTRL | Qt::Key_G);
    add_shortcut({page_field_keys}, [this] { toolbar_->focus_page_field(); });
    const auto without = [](QList<QKeySequence> keys, const QKeySequence& taken) {
        keys.removeAll(taken);
        return keys;
    };
    add_shortcut(QKeySequence::keyBindings(QKeySequence::ZoomIn) + QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                 [this] { zoom_model_->step_up(); });
    add_shortcut(QKeySequence::keyBindings(QKeySequence::ZoomOut) + QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                 [this] { zoom_model_->step_down(); });
    add_shortcut(without(QKeySequence::keyBindings(QKeySequence::FindNext), page_field_keys) +
                     QList<QKeySequence>{QKeySequence(Qt::Key_F3)},
                 [this] { step_match(+1); });
    add_shortcut(QKeySequence::keyBindings(QKeySequence::FindPrevious) +
                     QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_F3)},
                 [this] { step_match(-1); });

    qApp->installEventFilter(this);

    search_debounce_.setSingleShot(true);
    search_debounce_.setInterval(kSearchDebounceMs);
    search_settle_.setSingleShot(true);
    search_settle_.setInterval(kSearchSettleMs);
    connect(&search_debounce_, &QTimer::timeout, this, &PdfViewerWidget::apply_search);
    // The search is over only when every page was searched; the settle time
    // after the latest results only refreshes the page list's marks.
    connect(&search_settle_, &QTimer::timeout, this, &PdfViewerWidget::rebuild_match_pages);
    connect(find_bar_, &FindBar::needleChanged, this, [this](const QString& needle) { run_search(needle); });
    connect(find_bar_, &FindBar::findRequested, this, &PdfViewerWidget::step_match);
    connect(find_bar_, &FindBar::closeRequested, this, &PdfViewerWidget::close_find_bar);
    connect(toolbar_, &PdfToolbar::searchToggled, this, [this](bool on) {
        if (on) {
            open_find_bar();
        } else {
            close_find_bar();
        }
    });
    connect(search_model_, &QAbstractItemModel::modelReset, this, &PdfViewerWidget::on_search_results_changed);
    connect(search_model_, &QAbstractItemModel::rowsInserted, this, &PdfViewerWidget::on_search_results_changed);
    connect(search_model_, &QAbstractItemModel::layoutChanged, this, &PdfViewerWidget::on_search_results_changed);
    connect(search_model_, &PdfPageSearchModel::finished, this, &PdfViewerWidget::on_search_finished);
    connect(toolbar_, &PdfToolbar::extractRequested, this,
            [this] { emit extractRequested(path_.empty() ? QString() : QFile::decodeName(path_.c_str())); });
}

PdfViewerWidget::~PdfViewerWidget() {
    // The view and the search model read the document: they go first, and
    // nothing they announce on the way reaches this tab.
    disconnect(search_model_, nullptr, this, nullptr);
    delete view_;
    delete search_model_;
}

void PdfViewerWidget::add_shortcut(const QList<QKeySequence>& keys, const std::function<void()>& run) {
    KeyCommand command;
    for (const QKeySequence& key : keys)
        if (!key.isEmpty() && !command.keys.contains(key)) command.keys.append(key);
    command.run = run;
    key_commands_.push_back(std::move(command));
}

const PdfViewerWidget::KeyCommand* PdfViewerWidget::key_command(const QKeyEvent& event) const {
    const QKeyCombination pressed = event.keyCombination();
    const Qt::KeyboardModifiers modifiers = pressed.keyboardModifiers() & ~Qt::KeypadModifier;
    // Shifted symbols (Ctrl++ is Ctrl+Shift+= on many layouts) match without
    // the Shift as well, as Qt's own shortcut matching does.
    const QKeySequence exact(QKeyCombination(modifiers, pressed.key()));
    const QKeySequence unshifted(QKeyCombination(modifiers & ~Qt::ShiftModifier, pressed.key()));
    for (const KeyCommand& command : key_commands_)
        if (command.keys.contains(exact)) return &command;
    if (modifiers.testFlag(Qt::ShiftModifier))
        for (const KeyCommand& command : key_commands_)
            if (command.keys.contains(unshifted)) return &command;
    return nullptr;
}

bool PdfViewerWidget::load_file(const std::filesystem::path& path) {
    PdfFileFacts facts;
    if (!load_pdf_document(*document_, path, &failure_reason_, &facts)) return false;
    path_ = path;
    const int pages = document_->pageCount();
    page_list_->set_page_count(pages);
    toolbar_->set_page(0, pages);
    text_layer_ = read_text_layer();
    toolbar_->set_engine_info(text_layer_);
    toolbar_->set_doc_props(read_pdf_props(*document_, facts, text_layer_));
    if (pages > 0) page_list_->set_current_page(0);
    emit pageChanged(pages > 0 ? 1 : 0, pages);
    emit pathChanged();
    return true;
}

bool PdfViewerWidget::read_text_layer() const {
    const int pages = std::min(document_->pageCount(), kTextLayerPages);
    QElapsedTimer spent;
    spent.start();
    for (int page = 0; page < pages; ++page) {
        if (!document_->getAllText(page).text().trimmed().isEmpty()) return true;
        if (spent.elapsed() >= kTextLayerBudgetMs) break;
    }
    return false;
}

bool PdfViewerWidget::save_as(const std::filesystem::path& target) {
    if (path_.empty()) return false;
    editor::RegularFile file;
    std::string bytes;
    if (!file.open(path_, &failure_reason_) || !file.read_all(bytes, &failure_reason_)) return false;
    editor::AtomicFileWriter writer;
    if (!writer.open(target) || !writer.write(bytes) || !writer.commit()) return false;
    if (target != path_) {
        path_ = target;
        emit pathChanged();
    }
    return true;
}

int PdfViewerWidget::current_page() const {
    return page_count() > 0 ? view_->pageNavigator()->currentPage() + 1 : 0;
}

int PdfViewerWidget::page_count() const {
    return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0;
}

void PdfViewerWidget::on_current_page_changed(int page0) {
    const int pages = page_count();
    toolbar_->set_page(page0, pages);
    page_list_->set_current_page(page0);
    emit pageChanged(pages > 0 ? page0 + 1 : 0, pages);
}

void PdfViewerWidget::jump_to(int page0) {
    const int pages = page_count();
    if (pages <= 0) return;
    const int target = std::clamp(page0, 0, pages - 1);
    view_->show_location(target, QPointF(0, 0), 0);
    toolbar_->set_page(target, pages);
}

void PdfViewerWidget::apply_zoom(int percent) {
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    view_->setZoomFactor(percent / 100.0);
}

void PdfViewerWidget::show_fit_percent() {
    if (zoom_model_->fit() == FitMode::None || page_count() <= 0) return;
    const auto slots_now = view_->page_slots();
    const auto slot = slots_now.constFind(view_->pageNavigator()->currentPage());
    if (slot == slots_now.constEnd() || view_->screen_resolution() <= 0) return;
    zoom_model_->set_fit_percent(static_cast<int>(std::lround(slot->scale / view_->screen_resolution() * 100)));
}

bool PdfViewerWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == view_ && type == QEvent::Resize && zoom_model_->fit() != FitMode::None)
        QMetaObject::invokeMethod(this, &PdfViewerWidget::show_fit_percent, Qt::QueuedConnection);
    // The tab's keys, while the focus is inside it, come before the window's
    // commands bound to the same keys (Find Next, Go to Line): the override
    // keeps the key from the window's shortcuts, the press runs it here.
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget == this || isAncestorOf(widget))) {
            if (const KeyCommand* command = key_command(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                if (type == QEvent::KeyPress) command->run();
                return true;
            }
        }
    }
    return DocumentTab::eventFilter(watched, event);
}

// ---- Search ----------------------------------------------------------------

void PdfViewerWidget::run_search(const QString& needle) {
    needle_ = needle;
    if (!needle_.isEmpty()) {
        searching_ = true;
        search_debounce_.start();
    } else {
        clear_search();
    }
    update_find_status();
}

void PdfViewerWidget::clear_search() {
    search_debounce_.stop();
    search_settle_.stop();
    searching_ = false;
    search_model_->search(QString());
    view_->set_current_result_index(-1);
    page_list_->set_match_pages({});
}

void PdfViewerWidget::apply_search() {
    view_->set_current_result_index(-1);
    searching_ = !needle_.isEmpty();
    if (searching_) {
        search_settle_.start();
    } else {
        search_settle_.stop();
    }
    // With no pages to search the model finishes at once.
    search_model_->search(needle_);
    update_find_status();
}

void PdfViewerWidget::on_search_results_changed() {
    if (view_->current_result_index() < 0 && search_model_->rowCount({}) > 0) jump_to_match(0);
    if (searching_) search_settle_.start();
    update_find_status();
}

void PdfViewerWidget::on_search_finished() {
    if (needle_.isEmpty()) return;
    searching_ = false;
    search_settle_.stop();
    rebuild_match_pages();
    update_find_status();
}

void PdfViewerWidget::rebuild_match_pages() {
    QSet<int> pages;
    const int rows = search_model_->rowCount({});
    for (int row = 0; row < rows; ++row) {
        const int page = search_model_->resultAtIndex(row).page();
        if (page >= 0) pages.insert(page);
    }
    page_list_->set_match_pages(pages);
}

void PdfViewerWidget::jump_to_match(int index) {
    if (index < 0 || index >= search_model_->rowCount({})) return;
    const QPdfLink result = search_model_->resultAtIndex(index);
    if (result.page() >= 0) view_->show_location(result.page(), result.location(), 0);
    view_->set_current_result_index(index);
}

void PdfViewerWidget::step_match(int direction) {
    const int rows = search_model_->rowCount({});
    if (rows > 0) {
        const int current = view_->current_result_index();
        int next = 0;
        if (current >= 0) {
            next = ((current + direction) % rows + rows) % rows;
        } else {
            next = direction < 1 ? rows - 1 : 0;
        }
        jump_to_match(next);
    }
    update_find_status();
}

void PdfViewerWidget::update_find_status() {
    if (find_bar_ == nullptr) return;
    if (needle_.isEmpty()) {
        find_bar_->setStatus(QString());
        return;
    }
    const int rows = search_model_->rowCount({});
    if (rows > 0) {
        const int i = std::max(view_->current_result_index(), 0);
        const int page = search_model_->resultAtIndex(i).page();
        QString text = page >= 0 ? tr("%1 of %2 · page %3").arg(i + 1).arg(rows).arg(page + 1)
                                 : tr("%1 of %2").arg(i + 1).arg(rows);
        if (searching_) text += QStringLiteral("…");
        find_bar_->setStatus(text);
        return;
    }
    find_bar_->setStatus(searching_ ? tr("Searching…") : tr("No results"));
}

// ---- Find bar --------------------------------------------------------------

void PdfViewerWidget::show_find() { toolbar_->activate_search(); }

void PdfViewerWidget::open_find_bar() {
    const bool text = has_text_layer();
    find_bar_->set_search_enabled(text);
    find_bar_->show();
    if (text) {
        find_bar_->focusNeedle();
    } else {
        find_bar_->setStatus(tr("scanned — text layer unavailable"));
    }
}

void PdfViewerWidget::close_find_bar() {
    find_bar_->hide();
    needle_.clear();
    clear_search();
    toolbar_->set_search_active(false);
    view_->setFocus();
}

}  // namespace zun_app
