#include "app/projects/services/content_index_service.h"

#include <utility>

namespace zun_app {

ContentIndexService& ContentIndexService::instance() {
    static ContentIndexService service;
    return service;
}

void ContentIndexService::set_extractor(editor::TextExtractor extractor) {
    std::lock_guard guard(lock_);
    extractor_ = std::move(extractor);
}

editor::TextExtractor ContentIndexService::extractor() const {
    std::lock_guard guard(lock_);
    return extractor_;
}

void ContentIndexService::rebuild_project(const QString&) {}
void ContentIndexService::shutdown() {}

}  // namespace zun_app
