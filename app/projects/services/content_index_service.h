// The process-wide service that builds and keeps the content index of the
// workspace folders on one worker thread.
//
// Stand-in: it builds no index yet; it keeps the installed text extractor,
// which later index builds will read rich documents with.
#pragma once

#include <QString>

#include <mutex>

#include "editor/workspace/search/text_extractor.h"

namespace zun_app {

class ContentIndexService {
public:
    static ContentIndexService& instance();

    // Installs the reader of rich documents for later index builds.
    void set_extractor(editor::TextExtractor extractor);
    // A copy of the installed extractor (both callables empty when none).
    editor::TextExtractor extractor() const;

    // Queues a forced rebuild of every folder of the project. Stand-in:
    // there is nothing to rebuild yet.
    void rebuild_project(const QString& project_file);
    // Stops the worker at quit. Stand-in: no worker runs.
    void shutdown();

private:
    mutable std::mutex lock_;
    editor::TextExtractor extractor_;
};

}  // namespace zun_app
