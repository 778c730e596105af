// The outcome of the last install, left by the install script in the
// cache folder and shown once at the next start.
#pragma once

#include <QString>

class QWidget;

namespace zun_app::updates {

// The translated "Update not installed — …" notice when the last install
// failed, else empty; either way the result file is gone afterwards.
QString take_install_notice(const QString& cache_dir);

// Takes the notice from the program's cache folder and, when there is one,
// shows it over `parent` without blocking.
void show_install_notice(QWidget* parent);

}  // namespace zun_app::updates
