#include "app/projects/panels/listing_plan.h"

#include <QHash>
#include <QSet>

namespace zun_app {

namespace {

// Whether the kept child `kept` is the first one a new entry goes before.
bool goes_before(const ListedEntry& fresh, const ListedEntry& kept) {
    if (fresh.is_dir) return !kept.is_dir || listed_before(fresh.name, kept.name);
    return !kept.is_dir && listed_before(fresh.name, kept.name);
}

std::unique_ptr<FolderNode> make_entry_node(ListedEntry&& entry, FolderNode* parent, uint32_t row) {
    auto node = std::make_unique<FolderNode>();
    node->name = std::move(entry.name);
    node->is_dir = entry.is_dir;
    node->fetched = !entry.is_dir;
    node->parent = parent;
    node->row_hint = row;
    return node;
}

}  // namespace

ListingPlan plan_listing(const std::vector<ListedEntry>& old_children, std::vector<ListedEntry> fresh,
                         FolderNode* parent) {
    sort_listing(fresh);
    ListingPlan plan;
    if (old_children.empty()) {
        if (fresh.empty()) return plan;
        ListingPlan::Insertion all;
        all.nodes.reserve(fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            all.folders += fresh[i].is_dir ? 1 : 0;
            all.nodes.push_back(make_entry_node(std::move(fresh[i]), parent, static_cast<uint32_t>(i)));
        }
        plan.insertions.push_back(std::move(all));
        return plan;
    }

    QSet<QString> fresh_names;
    fresh_names.reserve(static_cast<qsizetype>(fresh.size()));
    for (const ListedEntry& entry : fresh) fresh_names.insert(entry.name);
    QSet<QString> old_names;
    old_names.reserve(static_cast<qsizetype>(old_children.size()));
    std::vector<const ListedEntry*> kept;
    kept.reserve(old_children.size());
    for (size_t row = 0; row < old_children.size(); ++row) {
        const ListedEntry& child = old_children[row];
        old_names.insert(child.name);
        if (fresh_names.contains(child.name)) {
            kept.push_back(&child);
        } else {
            plan.removed.push_back(static_cast<uint32_t>(row));
        }
    }

    // The kept children are sorted (folders, then files), and so are the new
    // entries: one forward walk finds every place.
    size_t at = 0;
    uint32_t inserted = 0;
    for (ListedEntry& entry : fresh) {
        if (old_names.contains(entry.name)) continue;
        while (at < kept.size() && !goes_before(entry, *kept[at])) ++at;
        const uint32_t row = static_cast<uint32_t>(at) + inserted;
        ++inserted;
        if (plan.insertions.empty() ||
            plan.insertions.back().row + plan.insertions.back().nodes.size() != row) {
            plan.insertions.push_back({row, {}});
        }
        plan.insertions.back().folders += entry.is_dir ? 1 : 0;
        plan.insertions.back().nodes.push_back(make_entry_node(std::move(entry), parent, row));
    }
    return plan;
}

}  // namespace zun_app
