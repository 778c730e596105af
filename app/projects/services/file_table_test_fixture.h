// What the file table service tests share: a clock the test moves, the
// standard error of the process captured while one object lives, and a
// fixture that makes real folders and a service of its own with seams.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/projects/services/file_table_service.h"
#include "app/projects/services/file_table_service_probe.h"
#include "editor/workspace/overlay/file_table_overlay.h"
#include "qt_printers.h"
#include "scratch_dir.h"

// Paths in failure messages as text.
inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }

namespace zun_test {

namespace fs = std::filesystem;

// Generous: the machine may be loaded.
inline constexpr int kWaitMs = 60'000;

// A steady clock that moves only when the test says so.
class ManualClock {
public:
    int64_t now() const { return ns_.load(); }
    void advance(std::chrono::nanoseconds by) { ns_.fetch_add(by.count()); }
    std::function<int64_t()> seam() {
        return [this] { return now(); };
    }

private:
    std::atomic<int64_t> ns_{5'000'000'000'000};
};

// Standard error goes to a file while the object lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(file_.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written so far, one entry per line.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::string text = ScratchDir::read(file_.path("stderr"));
        size_t start = 0;
        for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
            out.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        return out;
    }
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    ScratchDir file_;
    int saved_ = -1;
};

inline QString qpath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// The relative paths a snapshot shows ("dir/" for folders, files as they
// are), overlay applied, sorted.
inline std::vector<std::string> shown_paths(const editor::FileTableSnapshot& snapshot) {
    std::vector<std::string> out;
    if (!snapshot.table) return out;
    const editor::FileTable& table = *snapshot.table;
    const auto* overlay = snapshot.overlay.get();
    std::vector<bool> hidden(table.dir_count(), false);
    if (overlay != nullptr) {
        for (const uint32_t d : overlay->hidden_dirs) hidden[d] = true;
    }
    const auto join = [](const std::string& dir, std::string_view name) {
        return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
    };
    for (size_t d = 0; d < table.dir_count(); ++d) {
        if (hidden[d]) continue;
        for (uint64_t f = table.dir_first_file[d]; f < table.dir_first_file[d + 1]; ++f) {
            out.push_back(join(table.dir_paths[d], table.file_name(f)));
        }
    }
    if (overlay != nullptr) {
        for (const editor::OverlayDir& dir : overlay->dirs) {
            for (const editor::OverlayFile& file : dir.files) out.push_back(join(dir.path, file.name));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class FileTableFixture : public ::testing::Test {
protected:
    using Service = zun_app::FileTableService;
    using Root = zun_app::FileTableService::Root;

    // A service of the test's own: its clock, and any other seams given.
    std::unique_ptr<Service> make_service(Service::Seams seams = {}) {
        if (!seams.steady_ns && use_manual_clock_) seams.steady_ns = clock_.seam();
        return std::make_unique<Service>(std::move(seams));
    }

    fs::path at(const std::string& rel) const { return dir_.path() / rel; }
    QString q(const std::string& rel) const { return qpath(at(rel)); }
    // Writes `bytes` at `rel`, making its folders.
    void file(const std::string& rel, const std::string& bytes = "x") const {
        fs::create_directories(at(rel).parent_path());
        ScratchDir::write_to(at(rel), bytes);
    }
    // A project in folder `rel` ("<rel>/.zun/.zunproject") and its file.
    QString project(const std::string& rel) const {
        file(rel + "/.zun/.zunproject", "{\"folders\": [{\"path\": \".\"}]}\n");
        return q(rel + "/.zun/.zunproject");
    }

    static Root root(const QString& folder, const QString& project_file = {},
                     std::shared_ptr<const editor::RootRules> rules = nullptr) {
        return Root{folder, project_file, std::move(rules)};
    }

    // Registers `roots` for `owner` and waits for every root's first check.
    static void register_and_wait(Service& service, const QObject* owner, const QList<Root>& roots) {
        QSignalSpy finished(&service, &Service::reconcileFinished);
        service.set_roots(owner, roots);
        for (const Root& r : roots) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const QList<QVariant>& args : finished)
                        if (args.at(0).toString() == r.folder) return true;
                    return false;
                },
                kWaitMs))
                << r.folder.toStdString();
        }
    }

    ScratchDir dir_;
    ManualClock clock_;
    bool use_manual_clock_ = false;
    QObject window_a_;
    QObject window_b_;
};

}  // namespace zun_test
