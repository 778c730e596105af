// Interim stand-in (replaced by the open-road work): the common body of the tab kinds that do not show their documents yet; a file, a dirty flag and a title, no editing.
#pragma once

#include <QString>

#include <filesystem>

#include "app/editor_tab/tab/document_tab.h"

namespace zun_app {

class PlaceholderTab : public DocumentTab {
    Q_OBJECT

public:
    explicit PlaceholderTab(QWidget* parent = nullptr) : DocumentTab(parent) {}

    // Remembers `path` when it names a regular file.
    bool load_file(const std::filesystem::path& path);
    // Marks the tab modified or clean, with dirtyChanged on a change.
    void set_dirty(bool dirty);

    bool is_dirty() const override { return dirty_; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }
    bool save() override { return false; }
    bool save_as(const std::filesystem::path&) override { return false; }
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void select_all() override {}

private:
    std::filesystem::path path_;
    bool dirty_ = false;
};

}  // namespace zun_app
