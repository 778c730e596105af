// The common part of the tab kinds whose full views are still to come (PDF,
// table, image, rich document): a read-only tab for one file that shows a
// line of plain text and, where the kind has one, an action button. It has
// no edits, so it is never dirty and captures no recovery record; Save As
// copies the file's bytes. Each kind checks what it can of its file before
// it says it loaded.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

#include "app/editor_tab/tab/document_tab.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zun_app {

class PlaceholderTab : public DocumentTab {
    Q_OBJECT

public:
    explicit PlaceholderTab(QWidget* parent = nullptr);

    bool is_dirty() const override { return false; }
    bool is_read_only() const override { return true; }
    bool path_empty() const override { return path_.empty(); }
    std::filesystem::path current_path() const override { return path_; }
    bool save() override { return !path_.empty(); }
    bool save_as(const std::filesystem::path& target) override;
    void undo() override {}
    void redo() override {}
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void select_all() override {}

    // The line the tab shows.
    QString message() const;

protected:
    // Reads the whole regular file at `path` (a FIFO or device is refused at
    // once); false with the reason kept for failure_reason().
    bool read_regular(const std::filesystem::path& path, std::string& bytes);
    void set_path(const std::filesystem::path& path);
    void show_message(const QString& text);
    // A button under the message; null text hides it.
    QPushButton* add_action(const QString& text);
    QVBoxLayout* column() const { return column_; }

public:
    // Why the last load failed, in plain English; empty after a success.
    const std::string& failure_reason() const { return failure_reason_; }

protected:
    std::string failure_reason_;

private:
    std::filesystem::path path_;
    QVBoxLayout* column_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace zun_app
