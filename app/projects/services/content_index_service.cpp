#include "app/projects/services/content_index_service.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "app/projects/project/project_file.h"
#include "app/projects/services/file_table_service.h"
#include "app/projects/services/native_path.h"
#include "editor/io/log.h"
#include "editor/workspace/index/open_index.h"
#include "editor/workspace/index/root_stats.h"
#include "editor/workspace/index/thread_priority.h"

namespace zun_app {

namespace {

constexpr uint64_t kTextSizeCap = 4'194'304;
constexpr uint64_t kMaxRichBytes = 67'108'864;
constexpr uint64_t kTrigramBudget = 1'073'741'824;
constexpr uint64_t kStoredTextBudget = 268'435'456;
constexpr uint64_t kLeastFreeBytes = 5'000'000'000;
constexpr uint64_t kReusableBuilder = 4;

void log_warning(const std::string& message) { editor::log_line(editor::LogLevel::Warn, "content-index", message); }
std::string shown(const QString& path) { return QFile::encodeName(path).toStdString(); }

editor::cidx::IndexBinding binding_for(const FileTableService::Root& root, const editor::RootRules& rules) {
    return {FileTableService::table_key_for(root).toUtf8().toStdString(), rules.fingerprint, kTextSizeCap};
}

// Whatever stands at the index folder's path and is not a real folder (a
// planted link above all) is removed as itself, never followed, so that the
// engine makes a real folder there.
bool clear_foreign_entry(const QString& dir) {
    const QByteArray native = QFile::encodeName(dir);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
    if (::unlink(native.constData()) != 0) {
        log_warning("the index folder " + shown(dir) + " is not a folder and could not be removed");
        return false;
    }
    return true;
}

bool is_directory(const QString& dir) {
    struct stat st {};
    return ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void prune(std::vector<std::weak_ptr<const editor::cidx::SearchIndex>>& lent) {
    std::erase_if(lent, [](const auto& weak) { return weak.expired(); });
}

}  // namespace

ContentIndexService& ContentIndexService::instance() {
    // The file table service is made first, so it outlives this one.
    static ContentIndexService service(FileTableService::instance());
    return service;
}

ContentIndexService::ContentIndexService(FileTableService& tables, Seams seams, QObject* parent)
    : QObject(parent), tables_(tables), seams_(std::move(seams)) {
    if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && has_application()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &ContentIndexService::shutdown);
    }
    connect(&tables_, &FileTableService::reconcileFinished, this, &ContentIndexService::offer);
    connect(&tables_, &FileTableService::rootReleased, this, &ContentIndexService::on_released);
    connect(&tables_, &FileTableService::rootReassigned, this, &ContentIndexService::offer);
    tables_.set_forget_index_hook([this](const QString& dir) { forget_index(dir); });
    tables_.set_stop_first_hook([this] { shutdown(); });
}

ContentIndexService::~ContentIndexService() {
    shutdown();
    tables_.set_forget_index_hook({});
    tables_.set_stop_first_hook({});
}

bool ContentIndexService::has_application() const {
    return seams_.has_application ? seams_.has_application() : QCoreApplication::instance() != nullptr;
}

void ContentIndexService::set_extractor(editor::TextExtractor extractor) {
    std::lock_guard lock(queue_lock_);
    if (extractor_set_) return;
    extractor_ = std::move(extractor);
    extractor_set_ = true;
}

QString ContentIndexService::index_dir_of(const QString& root) const {
    const FileTableService::Root record = tables_.root_of(root);
    return record.folder.isEmpty() ? QString() : FileTableService::index_dir_for(record);
}

QString ContentIndexService::job_dir_locked(const Job& job) const {
    return FileTableService::index_dir_for({job.root, job.project_file, nullptr});
}

void ContentIndexService::post_progress() {
    QMetaObject::invokeMethod(this, [this] { emit progressChanged(); }, Qt::QueuedConnection);
}

ContentIndexService::Progress ContentIndexService::progress() const {
    std::lock_guard lock(queue_lock_);
    return progress_;
}

// ---- Offers and the queue ---------------------------------------------------

void ContentIndexService::offer(const QString& root) {
    const FileTableService::Root record = tables_.root_of(root);
    if (record.folder.isEmpty() || record.project_file.isEmpty()) return;
    if (!tables_.snapshot(root).table) return;
    bool force = false;
    {
        std::lock_guard lock(queue_lock_);
        if (offered_.contains(root)) return;
        force = forced_.remove(root);
    }
    queue({root, record.project_file, force});
}

void ContentIndexService::queue(Job job) {
    {
        std::lock_guard lock(queue_lock_);
        if (stop_) return;
        offered_.insert(job.root);
        std::erase_if(queue_, [&](const Job& queued) { return queued.root == job.root; });
        if (job.force && current_ && current_->root == job.root) cancel_.store(true);
        queue_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    work_.notify_one();
}

void ContentIndexService::on_released(const QString& root) {
    {
        std::lock_guard lock(queue_lock_);
        offered_.remove(root);
        std::erase_if(queue_, [&](const Job& queued) { return queued.root == root; });
        if (current_ && current_->root == root) cancel_.store(true);
    }
    std::lock_guard lock(searches_lock_);
    for (auto& [dir, entry] : searches_) {
        if (entry.root == root) entry.kept.reset();
    }
}

void ContentIndexService::rebuild_project(const QString& project_file) {
    if (project_file.isEmpty() || !project::load(project_file).ok()) return;
    // Every registered root of the project, whatever path the project file
    // records for it (a folder recorded through a link is registered under
    // its resolved path).
    const QStringList roots = tables_.roots_of_project(project_file);
    QStringList collected;
    {
        std::lock_guard lock(queue_lock_);
        for (const QString& root : roots) {
            if (offered_.contains(root)) {
                collected.append(root);
            } else {
                forced_.insert(root);
            }
        }
    }
    for (const QString& root : collected) queue({root, project_file, true});
}

void ContentIndexService::shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(queue_lock_);
        stop_ = true;
        cancel_.store(true);
        queue_.clear();
        worker = std::move(worker_);
    }
    work_.notify_all();
    build_end_.notify_all();
    if (worker.joinable()) {
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }
}

// ---- The worker ----------------------------------------------------------------

void ContentIndexService::run() {
    ::pthread_setname_np(::pthread_self(), "zun-cidx");
    editor::cidx::lower_current_thread_priority();
    for (;;) {
        Job job;
        QString dir;
        {
            std::unique_lock lock(queue_lock_);
            auto next = queue_.end();
            work_.wait(lock, [&] {
                if (stop_) return true;
                next = std::find_if(queue_.begin(), queue_.end(),
                                    [&](const Job& queued) { return !erasing_.contains(job_dir_locked(queued)); });
                return next != queue_.end();
            });
            if (stop_) return;
            job = std::move(*next);
            queue_.erase(next);
            current_ = job;
            dir = job_dir_locked(job);
            building_dir_ = dir;
            cancel_.store(false);
        }
        drop_kept(dir);
        try {
            build(job);
        } catch (const std::exception&) {
        }
        {
            std::lock_guard lock(queue_lock_);
            current_.reset();
            building_dir_.clear();
            progress_ = Progress{};
        }
        build_end_.notify_all();
        post_progress();
        if (seams_.job_done) seams_.job_done(job);
    }
}

void ContentIndexService::show_finishing(const QString& root) {
    {
        std::lock_guard lock(queue_lock_);
        progress_.active = true;
        progress_.root = root;
        progress_.finishing = true;
    }
    post_progress();
}

void ContentIndexService::build(const Job& job) {
    const FileTableService::Root record = tables_.root_of(job.root);
    if (record.folder.isEmpty() || record.project_file != job.project_file) return;
    const editor::FileTableSnapshot snapshot = tables_.snapshot(job.root);
    const std::shared_ptr<const editor::RootRules> rules = tables_.rules(job.root);
    if (!snapshot.table || !rules) return;
    if (!FileTableService::ensure_zun_gitignore(QFileInfo(job.project_file).absolutePath())) return;

    const QString dir = FileTableService::index_dir_for(record);
    const std::filesystem::path native_dir = native_path(dir);
    const editor::cidx::IndexBinding binding = binding_for(record, *rules);
    if (!clear_foreign_entry(dir)) return;

    if (job.force && is_directory(dir)) {
        if (!wait_searches_released(dir, &cancel_)) return;
        FileTableService::remove_index_folder(dir);
        end_erase(dir);
    }

    const std::optional<editor::cidx::RootStats> stats = editor::cidx::load_stats(native_dir);
    if (!job.force && stats && stats->outcome == "finished" && stats->builder >= kReusableBuilder) {
        editor::cidx::OpenIndex index = editor::cidx::OpenIndex::open(native_dir, binding);
        if (index.bound() && index.failed_count() == 0) {
            if (stats->segments == index.views().size()) return;
            show_finishing(job.root);
            editor::cidx::RootStats rewritten = *stats;
            editor::cidx::fill_sizes(index.views(), rewritten);
            editor::cidx::save_stats(native_dir, rewritten);
            return;
        }
    }
    if (!job.force && !editor::cidx::OpenIndex::open(native_dir, binding).bound()) {
        // The engine starts the folder over: nothing of it may be lent meanwhile.
        if (!wait_searches_released(dir, &cancel_)) return;
        end_erase(dir);
    }

    editor::cidx::BuildOptions options;
    options.dir = native_dir;
    options.binding = binding;
    {
        std::lock_guard lock(queue_lock_);
        options.extractor = extractor_set_ ? &extractor_ : nullptr;
    }
    options.max_rich_bytes = kMaxRichBytes;
    options.threads = 0;
    options.memory_budget = kTrigramBudget;
    options.max_stored_bytes = kStoredTextBudget;
    options.min_free_bytes = kLeastFreeBytes;
    options.free_space = seams_.free_space;
    options.cancel = &cancel_;
    options.progress = [this](const editor::cidx::BuildProgress& reported) {
        {
            std::lock_guard lock(queue_lock_);
            progress_.files_done = reported.files_done;
            progress_.files_total = reported.files_total;
            progress_.bytes_done = reported.bytes_done;
            progress_.bytes_total = reported.bytes_total;
        }
        post_progress();
    };
    if (seams_.options_seen) seams_.options_seen(options);

    {
        std::lock_guard lock(queue_lock_);
        progress_ = Progress{true, job.root, 0, 0, 0, 0, false};
    }
    post_progress();
    editor::cidx::BuildResult result = editor::cidx::build_content_index(snapshot, options);
    tables_.adopt_build_verdicts(record, snapshot);

    if (result.outcome == editor::cidx::BuildOutcome::DiskSpace) {
        log_warning("the content index of " + shown(job.root) + " stopped: too little free disk space");
    } else if (result.outcome == editor::cidx::BuildOutcome::WriteFailed) {
        // The engine refused the folder or could not write it: nothing more is written there.
        log_warning("the content index of " + shown(job.root) + " stopped: " + result.error);
        return;
    }
    show_finishing(job.root);
    editor::cidx::OpenIndex index = editor::cidx::OpenIndex::open(native_dir, binding);
    if (index.bound()) {
        editor::cidx::fill_sizes(index.views(), result.stats);
        editor::cidx::save_stats(native_dir, result.stats);
    }
}

// ---- Lending and erasing ----------------------------------------------------------

std::shared_ptr<const editor::cidx::SearchIndex> ContentIndexService::search_index(const QString& root) {
    const FileTableService::Root record = tables_.root_of(root);
    if (record.folder.isEmpty() || record.project_file.isEmpty()) return nullptr;
    const std::shared_ptr<const editor::RootRules> rules = tables_.rules(root);
    if (!rules) return nullptr;
    const QString dir = FileTableService::index_dir_for(record);
    const editor::cidx::IndexBinding binding = binding_for(record, *rules);

    std::lock_guard searches(searches_lock_);
    Searches& entry = searches_[dir];
    if (entry.erasing) return nullptr;
    entry.root = root;
    bool being_built = false;
    {
        std::lock_guard lock(queue_lock_);
        being_built = building_dir_ == dir;
    }
    if (!being_built && entry.kept && entry.kept->index().manifest().binds(binding)) return entry.kept;
    entry.kept.reset();
    editor::cidx::OpenIndex opened = editor::cidx::OpenIndex::open(native_path(dir), binding);
    if (!opened.bound() || opened.views().empty()) return nullptr;
    auto index = std::make_shared<const editor::cidx::SearchIndex>(std::move(opened));
    prune(entry.lent);
    entry.lent.push_back(index);
    if (!being_built) entry.kept = index;
    return index;
}

void ContentIndexService::drop_kept(const QString& index_dir) {
    std::lock_guard lock(searches_lock_);
    if (auto it = searches_.find(index_dir); it != searches_.end()) it->second.kept.reset();
}

bool ContentIndexService::wait_searches_released(const QString& index_dir, const std::atomic<bool>* cancel) {
    std::lock_guard searches(searches_lock_);
    Searches& entry = searches_[index_dir];
    entry.kept.reset();
    entry.erasing = true;
    prune(entry.lent);
    bool stopped = false;
    {
        std::lock_guard lock(queue_lock_);
        stopped = stop_;
    }
    if (stopped || (cancel != nullptr && cancel->load())) {
        entry.erasing = false;
        return false;
    }
    return true;
}

void ContentIndexService::end_erase(const QString& index_dir) {
    std::lock_guard lock(searches_lock_);
    if (auto it = searches_.find(index_dir); it != searches_.end()) it->second.erasing = false;
}

void ContentIndexService::forget_index(const QString& index_dir) {
    {
        std::lock_guard searches(searches_lock_);
        searches_[index_dir].erasing = true;
    }
    {
        std::unique_lock lock(queue_lock_);
        erasing_.append(index_dir);
        std::erase_if(queue_, [&](const Job& queued) { return job_dir_locked(queued) == index_dir; });
        if (building_dir_ == index_dir) {
            cancel_.store(true);
            build_end_.wait(lock, [&] { return building_dir_ != index_dir; });
        }
    }
    // Searches still holding the old index keep reading their mapped
    // segments; the folder goes at once. A stopped service still cleans it.
    {
        std::lock_guard searches(searches_lock_);
        Searches& entry = searches_[index_dir];
        entry.kept.reset();
        entry.erasing = true;
        prune(entry.lent);
    }
    FileTableService::remove_index_folder(index_dir);
    end_erase(index_dir);
    {
        std::lock_guard lock(queue_lock_);
        if (const qsizetype at = erasing_.indexOf(index_dir); at >= 0) erasing_.removeAt(at);
    }
    work_.notify_one();
}

}  // namespace zun_app
