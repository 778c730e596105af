#include "app/projects/status/scan_status_segment.h"

namespace zun_app {

ScanStatusSegment::ScanStatusSegment(QWidget* parent) : QWidget(parent) { setFixedWidth(0); }

void ScanStatusSegment::show_folders(QWidget*) {}

}  // namespace zun_app
