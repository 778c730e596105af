#include "app/projects/vcs/source_control_worker.h"

#include <utility>

namespace zun_app {

namespace {

const QString kLockSuffix = QStringLiteral(".editor.lock");

ChangeItem change_item(const EditorVcsChange& change, const QString& repo_root) {
    ChangeItem item;
    item.rel_path = change.path != nullptr ? QString::fromUtf8(change.path) : QString();
    item.abs_path = repo_root + QLatin1Char('/') + item.rel_path;
    const qsizetype slash = item.rel_path.lastIndexOf(QLatin1Char('/'));
    item.name = slash < 0 ? item.rel_path : item.rel_path.mid(slash + 1);
    item.folder = slash < 0 ? QString() : item.rel_path.left(slash);
    item.index_status = change.index_status;
    item.worktree_status = change.worktree_status;
    return item;
}

// The branch name in `buffer`, up to its first NUL and never past its size.
QString branch_name(const EditorBuffer& buffer) {
    if (buffer.data == nullptr) return {};
    const char* text = reinterpret_cast<const char*>(buffer.data);
    qsizetype length = 0;
    while (static_cast<size_t>(length) < buffer.size && text[length] != '\0') ++length;
    return QString::fromUtf8(text, length);
}

}  // namespace

QVector<ChangeItem> build_change_items(const EditorVcsChangeList* list, const QString& repo_root) {
    QVector<ChangeItem> items;
    if (list == nullptr || list->count == 0 || list->items == nullptr) return items;
    items.reserve(static_cast<qsizetype>(list->count));
    for (uint64_t i = 0; i < list->count; ++i) {
        ChangeItem item = change_item(list->items[i], repo_root);
        if (item.rel_path.endsWith(kLockSuffix, Qt::CaseSensitive)) continue;
        items.append(std::move(item));
    }
    return items;
}

SourceControlWorker::SourceControlWorker(std::shared_ptr<const std::atomic<quint64>> newest_epoch, QObject* parent)
    : QObject(parent), newest_epoch_(std::move(newest_epoch)) {}

void SourceControlWorker::refresh(quintptr info_ptr, const QString& ctx_path, const QString& repo_root,
                                  quint64 epoch) {
    // A newer request is queued behind this one: its answer is the one the
    // window will take.
    if (newest_epoch_ != nullptr && newest_epoch_->load(std::memory_order_acquire) != epoch) return;

    QVector<ChangeItem> items;
    QString branch;
    const auto* info = reinterpret_cast<const EditorPluginInfo*>(info_ptr);
    if (info != nullptr) {
        const QByteArray folder = ctx_path.toUtf8();
        if (info->vcs_status != nullptr) {
            EditorVcsChangeList* list = nullptr;
            if (info->vcs_status(folder.constData(), &list) == EDITOR_OK && list != nullptr) {
                items = build_change_items(list, repo_root);
                if (info->vcs_free_status != nullptr) info->vcs_free_status(list);
            }
        }
        if (info->vcs_branch != nullptr) {
            EditorBuffer buffer{};
            if (info->vcs_branch(folder.constData(), &buffer) == EDITOR_OK) branch = branch_name(buffer);
            if (buffer.free != nullptr) buffer.free(&buffer);
        }
    }
    emit refreshed(items, branch, epoch, repo_root);
}

SourceControlWorker::PathEntry SourceControlWorker::path_entry(const EditorPluginInfo& info, int op) {
    switch (op) {
        case kStagePaths: return info.vcs_stage;
        case kUnstagePaths: return info.vcs_unstage;
        case kDiscardPaths: return info.vcs_discard;
        default: return nullptr;
    }
}

void SourceControlWorker::run_paths(quintptr info_ptr, int op, const QStringList& paths) {
    const auto* info = reinterpret_cast<const EditorPluginInfo*>(info_ptr);
    const PathEntry call = info != nullptr ? path_entry(*info, op) : nullptr;
    QVector<int> results;
    results.reserve(paths.size());
    for (const QString& path : paths) {
        results.append(call != nullptr ? call(path.toUtf8().constData()) : EDITOR_ERR_FAILED);
    }
    emit pathsDone(op, paths, results);
}

}  // namespace zun_app
