#include "app/projects/vcs/source_control_worker.h"

namespace zun_app {

void SourceControlWorker::refresh(quintptr, quintptr, const QString&, quint64 epoch) {
    emit refreshed({}, QString(), epoch);
}

}  // namespace zun_app
