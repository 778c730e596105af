// Listing folders off the GUI thread: one listing at a time per folder, its
// plan worked out on a listing thread against the children the folder had
// when it was asked for, and its rows put in on the GUI thread a chunk at a
// time within a small budget per turn of the event loop. A listing whose
// folder went away is dropped, and so is one asked for again while it was
// read (one such in a row).
// Root folders are checked for existence on the same threads.
#include <QtGlobal>

#include <algorithm>
#include <mutex>

#include "app/projects/panels/listing_plan.h"
#include "app/projects/panels/listing_threads.h"
#include "app/projects/panels/multi_root_file_model.h"

namespace zun_app {

namespace {

// GUI time one turn of the event loop may spend putting rows in. The view
// lays out every row of the tree again after each turn that changed an
// expanded folder (a million rows: some 25 ms), so a listing goes in in as
// few turns as this allows.
constexpr qint64 kTurnBudgetNs = 12'000'000;
// Rows of one insertion notice: small enough that a turn can stop between
// two, large enough that a million rows take few notices.
constexpr size_t kChunkRows = 32768;

}  // namespace

struct MultiRootFileModel::ListingHold {
    std::mutex mutex;
    std::vector<std::shared_ptr<std::vector<std::unique_ptr<Node>>>> kept;
};

struct MultiRootFileModel::Arrival {
    Node* node = nullptr;  // only compared until pending_ vouches for it
    uint64_t ticket = 0;
    QString folder;
    uint64_t skipped_names = 0;
    ListingPlan plan;
    size_t removals_done = 0;   // from the back of plan.removed
    size_t insertion = 0;       // the insertion under way
    size_t inserted_nodes = 0;  // nodes of that insertion already in
};

bool MultiRootFileModel::busy() const { return !pending_.empty() || !arrivals_.empty(); }

void MultiRootFileModel::populate(Node* node) {
    node->fetched = true;
    Pending& pending = pending_[node];
    if (pending.ticket != 0) return;
    start_listing(node, pending);
}

void MultiRootFileModel::refresh_directory(const QString& path) {
    Node* node = const_cast<Node*>(find_node(path));
    if (node == nullptr || !node->is_dir || !node->fetched || node->unreachable) return;
    const auto it = pending_.find(node);
    if (it != pending_.end()) {
        it->second.rerun = true;
        return;
    }
    start_listing(node, pending_[node]);
}

void MultiRootFileModel::start_listing(Node* node, Pending& pending) {
    pending.ticket = ++next_ticket_;
    pending.rerun = false;
    pending.hold = std::make_shared<ListingHold>();
    // The children by pointer: copying a million names here would hold up
    // the GUI. Their names and kinds never change, nothing else touches this
    // folder's children until the listing is in, and nodes that go meanwhile
    // stay in the job's hold.
    std::vector<const Node*> children;
    children.reserve(node->children.size());
    for (const auto& child : node->children) children.push_back(child.get());
    auto job = [source = source_, mailbox = mailbox_, hold = pending.hold, node, ticket = pending.ticket,
                folder = path_of(node), children = std::move(children), this]() mutable {
        FolderListing listing = source->list(folder);
        std::vector<ListedEntry> old;
        old.reserve(children.size());
        for (const Node* child : children) old.push_back({child->name, child->is_dir});
        auto arrival = std::make_shared<Arrival>();
        arrival->node = node;
        arrival->ticket = ticket;
        arrival->skipped_names = listing.skipped_names;
        arrival->plan = plan_listing(old, std::move(listing.entries), node);
        arrival->folder = std::move(folder);
        old.clear();
        children.clear();
        hold.reset();
        mailbox->post([this, arrival] { on_listed(arrival); });
    };
    threads_->post(std::move(job));
}

void MultiRootFileModel::on_listed(std::shared_ptr<Arrival> arrival) {
    const auto it = pending_.find(arrival->node);
    if (it == pending_.end() || it->second.ticket != arrival->ticket) return;
    Pending& pending = it->second;
    // Asked for again while it was read: the folder changed meanwhile, and
    // a fresh listing follows. One stale listing in a row is dropped; the
    // next one goes in, so that a folder that never stops changing still
    // shows its changes.
    if (pending.rerun && !pending.dropped_last) {
        pending.dropped_last = true;
        start_listing(arrival->node, pending);
        return;
    }
    pending.dropped_last = false;
    pending.ticket = 0;
    pending.hold.reset();
    arrivals_.push_back(std::move(arrival));
    schedule_pump();
}

void MultiRootFileModel::schedule_pump() {
    if (!pump_timer_.isActive()) pump_timer_.start();
}

void MultiRootFileModel::pump() {
    QElapsedTimer turn;
    turn.start();
    while (!arrivals_.empty()) {
        const std::shared_ptr<Arrival> arrival = arrivals_.front();
        const bool done = apply_step(*arrival, turn);
        if (done && !arrivals_.empty() && arrivals_.front() == arrival) {
            arrivals_.pop_front();
            if (arrival->skipped_names > 0 && !logged_folders_.contains(arrival->folder)) {
                logged_folders_.insert(arrival->folder);
                qWarning("folders: %s: %llu names that are not valid UTF-8 are not listed",
                         qUtf8Printable(arrival->folder), static_cast<unsigned long long>(arrival->skipped_names));
            }
            finish_arrival(arrival->node);
        }
        if (turn.nsecsElapsed() >= kTurnBudgetNs) break;
    }
    if (!arrivals_.empty()) schedule_pump();
}

bool MultiRootFileModel::apply_step(Arrival& arrival, const QElapsedTimer& turn) {
    Node* node = arrival.node;
    auto& children = node->children;
    const QModelIndex parent = index_for_node(node);
    const std::vector<uint32_t>& removed = arrival.plan.removed;
    // Removals from the last row up, neighbouring rows in one notice.
    while (arrival.removals_done < removed.size()) {
        const size_t last = removed.size() - 1 - arrival.removals_done;
        size_t first = last;
        while (first > 0 && removed[first - 1] + 1 == removed[first]) --first;
        const int from = static_cast<int>(removed[first]);
        const int to = static_cast<int>(removed[last]);
        beginRemoveRows(parent, from, to);
        std::vector<std::unique_ptr<Node>> gone(std::make_move_iterator(children.begin() + from),
                                                std::make_move_iterator(children.begin() + to + 1));
        children.erase(children.begin() + from, children.begin() + to + 1);
        for (const auto& child : gone) {
            if (child->is_dir) --node->folder_count;
            forget_subtree(child.get());
        }
        endRemoveRows();
        dispose(std::move(gone));
        arrival.removals_done += last - first + 1;
        if (turn.nsecsElapsed() >= kTurnBudgetNs) return false;
    }
    auto& insertions = arrival.plan.insertions;
    while (arrival.insertion < insertions.size()) {
        ListingPlan::Insertion& insertion = insertions[arrival.insertion];
        if (arrival.inserted_nodes == 0) children.reserve(children.size() + insertion.nodes.size());
        const size_t count = std::min(kChunkRows, insertion.nodes.size() - arrival.inserted_nodes);
        const size_t row = insertion.row + arrival.inserted_nodes;
        beginInsertRows(parent, static_cast<int>(row), static_cast<int>(row + count - 1));
        const auto first = insertion.nodes.begin() + static_cast<std::ptrdiff_t>(arrival.inserted_nodes);
        // The insertion's folders come first (counted on the listing thread,
        // so that no node is read here).
        const size_t folders_before = std::min<size_t>(insertion.folders, arrival.inserted_nodes);
        node->folder_count +=
            static_cast<uint32_t>(std::min<size_t>(insertion.folders, arrival.inserted_nodes + count) - folders_before);
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(row), std::make_move_iterator(first),
                        std::make_move_iterator(first + static_cast<std::ptrdiff_t>(count)));
        endInsertRows();
        arrival.inserted_nodes += count;
        if (arrival.inserted_nodes == insertion.nodes.size()) {
            insertion.nodes.clear();
            insertion.nodes.shrink_to_fit();
            ++arrival.insertion;
            arrival.inserted_nodes = 0;
        }
        if (turn.nsecsElapsed() >= kTurnBudgetNs) return arrival.insertion == insertions.size();
    }
    return true;
}

void MultiRootFileModel::finish_arrival(Node* node) {
    const auto it = pending_.find(node);
    if (it == pending_.end()) return;
    if (it->second.rerun) {
        start_listing(node, it->second);
    } else {
        pending_.erase(it);
    }
}

void MultiRootFileModel::forget_subtree(const Node* gone) {
    const auto inside = [gone](const Node* node) {
        for (; node != nullptr; node = node->parent) {
            if (node == gone) return true;
        }
        return false;
    };
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!inside(it->first)) {
            ++it;
            continue;
        }
        if (it->second.hold) holding_.push_back(it->second.hold);
        it = pending_.erase(it);
    }
    arrivals_.erase(std::remove_if(arrivals_.begin(), arrivals_.end(),
                                   [&](const std::shared_ptr<Arrival>& a) { return inside(a->node); }),
                    arrivals_.end());
    checks_.erase(gone);
}

void MultiRootFileModel::dispose(std::vector<std::unique_ptr<Node>> nodes) {
    if (!holding_.empty()) {
        // A job still reads some of them: they go with the last job's hold.
        auto kept = std::make_shared<std::vector<std::unique_ptr<Node>>>(std::move(nodes));
        for (const auto& hold : holding_) {
            std::lock_guard lock(hold->mutex);
            hold->kept.push_back(kept);
        }
        holding_.clear();
        return;
    }
    const bool large = nodes.size() > 64 || std::any_of(nodes.begin(), nodes.end(), [](const auto& n) {
                           return !n->children.empty();
                       });
    if (!large) return;  // destroyed here, at once
    // A big subtree is freed on a listing thread, away from the GUI's turn.
    auto held = std::make_shared<std::vector<std::unique_ptr<Node>>>(std::move(nodes));
    threads_->post([held]() mutable { held.reset(); });
}

void MultiRootFileModel::check_roots() {
    for (const auto& row : root_->children) {
        if (row->is_root && !row->unreachable) check_root(row.get());
    }
}

void MultiRootFileModel::check_root(Node* node) {
    if (checks_.count(node) != 0) return;  // a check that never returns holds no second one
    const uint64_t ticket = ++next_ticket_;
    checks_[node] = ticket;
    threads_->post([source = source_, mailbox = mailbox_, node, ticket, path = node->path, this] {
        const bool exists = source->exists(path);
        mailbox->post([this, node, ticket, exists] { on_root_checked(node, ticket, exists); });
    });
}

void MultiRootFileModel::on_root_checked(Node* node, uint64_t ticket, bool exists) {
    const auto it = checks_.find(node);
    if (it == checks_.end() || it->second != ticket) return;
    checks_.erase(it);
    if (node->missing == !exists) return;
    node->missing = !exists;
    const QModelIndex row = index_for_node(node);
    emit dataChanged(row, row, {MissingRole});
}

}  // namespace zun_app
