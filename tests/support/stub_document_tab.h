// A document tab of no particular kind for tests: clean, without a file,
// saving fails and the edit commands do nothing. Tests derive from it and
// override what they script.
#pragma once

#include <filesystem>

#include "app/editor_tab/tab/document_tab.h"

namespace zun_test {

class StubDocumentTab : public zun_app::DocumentTab {
public:
    using DocumentTab::DocumentTab;
    bool is_dirty() const override { return false; }
    bool path_empty() const override { return true; }
    std::filesystem::path current_path() const override { return {}; }
    bool save() override { return false; }
    bool save_as(const std::filesystem::path&) override { return false; }
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void select_all() override {}
};

}  // namespace zun_test
