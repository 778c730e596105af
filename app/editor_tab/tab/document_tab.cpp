#include "app/editor_tab/tab/document_tab.h"

#include <QUuid>

namespace zun_app {

DocumentTab::DocumentTab(QWidget* parent)
    : QWidget(parent), recovery_id(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    help::register_help_target_type();
}

DocumentTab::~DocumentTab() = default;

bool DocumentTab::can_recover() const { return false; }

RecoveryCapture DocumentTab::capture_recovery() const { return RecoveryCapture{}; }

void DocumentTab::wait_for_recovery_base(int) {}

RecoveryCapture DocumentTab::capture_recovery_without_base() const { return capture_recovery(); }

bool DocumentTab::recovery_decision_pending() const { return false; }

bool DocumentTab::is_read_only() const { return false; }

bool DocumentTab::last_save_cancelled() const { return false; }
bool DocumentTab::last_save_failed_writing() const { return false; }

void DocumentTab::show_find() {}

void DocumentTab::show_replace() { show_find(); }

}  // namespace zun_app
