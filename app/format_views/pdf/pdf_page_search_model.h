// The search model of the PDF viewer: Qt PDF's QPdfSearchModel, searched
// from the first page to the last in short slices on the GUI thread, with a
// notice when the last page is done.
//
// Qt 6.4's model searches one page per 100 ms tick and never says when it
// is done, so a long run of pages without a match looks like "no results";
// each new search also leaves its earlier tick timer running. This model
// stops every timer of the base and drives the base's page search itself,
// spending at most kSliceMs per turn of the event loop.
#pragma once

#include <QElapsedTimer>
#include <QPdfSearchModel>
#include <QTimer>

namespace zun_app {

class PdfPageSearchModel : public QPdfSearchModel {
    Q_OBJECT

public:
    static constexpr int kSliceMs = 10;

    explicit PdfPageSearchModel(QObject* parent = nullptr);

    // Replaces the needle and searches again from the first page; an empty
    // needle clears the results and searches nothing.
    void search(const QString& needle);

    // True from a search with a needle until its last page is searched.
    bool running() const { return next_page_ >= 0; }
    // The pages searched so far of the current search.
    int searched_pages() const { return running() ? next_page_ : searched_; }

signals:
    // Every page of the current needle was searched.
    void finished();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void run_slice();

    QTimer turns_;
    int next_page_ = -1;
    int searched_ = 0;
};

}  // namespace zun_app
