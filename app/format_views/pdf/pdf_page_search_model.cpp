#include "app/format_views/pdf/pdf_page_search_model.h"

#include <QPdfDocument>
#include <QTimerEvent>

namespace zun_app {

PdfPageSearchModel::PdfPageSearchModel(QObject* parent) : QPdfSearchModel(parent) {
    turns_.setInterval(0);
    connect(&turns_, &QTimer::timeout, this, &PdfPageSearchModel::run_slice);
}

void PdfPageSearchModel::search(const QString& needle) {
    turns_.stop();
    next_page_ = -1;
    searched_ = 0;
    // The base clears its results when the string changes; searching the
    // same needle again starts over from an empty model too.
    if (needle == searchString()) setSearchString(QString());
    setSearchString(needle);
    if (needle.isEmpty() || document() == nullptr || document()->pageCount() <= 0) {
        if (!needle.isEmpty()) emit finished();
        return;
    }
    next_page_ = 0;
    turns_.start();
}

void PdfPageSearchModel::timerEvent(QTimerEvent* event) {
    // Only the base starts timers on this object: its page ticks.
    killTimer(event->timerId());
}

void PdfPageSearchModel::run_slice() {
    const int pages = document() != nullptr ? document()->pageCount() : 0;
    QElapsedTimer spent;
    spent.start();
    while (next_page_ >= 0 && next_page_ < pages) {
        updatePage(next_page_);
        ++next_page_;
        if (spent.elapsed() >= kSliceMs) break;
    }
    if (next_page_ >= 0 && next_page_ < pages) return;
    turns_.stop();
    searched_ = pages;
    next_page_ = -1;
    emit finished();
}

}  // namespace zun_app
