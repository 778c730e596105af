// The command palette: an overlay over a window's central widget that finds
// and runs menu commands by name.
//
// Stand-in: an empty, hidden overlay that declares its signal; the command
// palette issue fills it in place.
#pragma once

#include <QWidget>

namespace zun_app {

class CommandPalette : public QWidget {
    Q_OBJECT

public:
    explicit CommandPalette(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    // The palette closed; the window gives the focus back.
    void closed();
};

}  // namespace zun_app
