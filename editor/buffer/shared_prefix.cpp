#include "editor/buffer/shared_prefix.h"

#include <algorithm>
#include <vector>

namespace editor {

namespace {

using Node = PieceTable::Node;

// What is still to be read of one tree, next item last: either a whole
// subtree or what is left of one node's own piece.
struct Item {
    const Node* node = nullptr;
    bool whole = true;
    BufferKind buffer = BufferKind::Original;
    uint64_t start = 0;
    uint64_t length = 0;
};

class Cursor {
public:
    explicit Cursor(const Node* root) {
        if (root) items_.push_back(Item{root});
    }
    bool done() const { return items_.empty(); }
    Item& next() { return items_.back(); }
    void pop() { items_.pop_back(); }

    // Replaces the whole subtree on top by its left subtree, its piece and
    // its right subtree, in reading order.
    void open() {
        const Node* node = items_.back().node;
        items_.pop_back();
        if (node->right) items_.push_back(Item{node->right.get()});
        items_.push_back(Item{node, false, node->piece.buffer, node->piece.start, node->piece.length});
        if (node->left) items_.push_back(Item{node->left.get()});
    }

private:
    std::vector<Item> items_;
};

}  // namespace

SharedPrefix shared_prefix(const PieceTable::NodePtr& older, const PieceTable::NodePtr& newer, uint64_t limit) {
    SharedPrefix result;
    if (older == newer) {
        result.bytes = older ? std::min(limit, older->subtree_bytes) : 0;
        result.shared_node = older != nullptr;
        return result;
    }
    Cursor a(older.get());
    Cursor b(newer.get());
    uint64_t pos = 0;
    while (pos < limit && !a.done() && !b.done()) {
        Item& x = a.next();
        Item& y = b.next();
        if (x.whole && y.whole && x.node == y.node) {
            pos += x.node->subtree_bytes;
            result.shared_node = true;
            a.pop();
            b.pop();
            continue;
        }
        // Open the larger subtree first: the smaller one may be a part of it.
        if (x.whole && (!y.whole || x.node->subtree_bytes >= y.node->subtree_bytes)) {
            a.open();
            continue;
        }
        if (y.whole) {
            b.open();
            continue;
        }
        if (x.buffer != y.buffer || x.start != y.start) break;
        const uint64_t n = std::min({x.length, y.length, limit - pos});
        pos += n;
        x.start += n;
        x.length -= n;
        y.start += n;
        y.length -= n;
        if (x.length == 0) a.pop();
        if (y.length == 0) b.pop();
    }
    result.bytes = std::min(pos, limit);
    return result;
}

}  // namespace editor
