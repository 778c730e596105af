// The About box and the two legal documents installed beside the program.
#pragma once

#include <QCoreApplication>

class QWidget;

namespace zun_app {

class AboutBox {
    Q_DECLARE_TR_FUNCTIONS(zun_app::AboutBox)

public:
    // Shows the box over `parent` until it closes, then opens what was asked.
    static void show(QWidget* parent);
};

}  // namespace zun_app
