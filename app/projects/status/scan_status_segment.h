// The status-bar segment and popup that show folder scanning and indexing.
//
// Stand-in: nothing is scanned or indexed yet, so the segment stays empty
// and its popup lists no folder.
#pragma once

#include <QWidget>

namespace zun_app {

class ScanStatusSegment : public QWidget {
    Q_OBJECT

public:
    explicit ScanStatusSegment(QWidget* parent = nullptr);

    // Rebuilds the folders popup and shows it at `anchor`. Stand-in: there
    // is nothing to show.
    void show_folders(QWidget* anchor);
};

}  // namespace zun_app
