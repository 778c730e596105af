#include "editor/patch/text_patch.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "editor/io/little_endian.h"

namespace editor::patch {

namespace {

constexpr uint64_t kMaxCount = std::numeric_limits<uint32_t>::max();

void put_string(std::string& out, const std::string& bytes) {
    if (bytes.size() > kMaxCount) throw std::length_error("editor::patch::encode: string longer than 4 GiB");
    append_le<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

// Reads the fields of a patch, each checked against the bytes left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    uint64_t left() const { return bytes_.size() - pos_; }

    template <class T>
    bool get(T& value) {
        if (left() < sizeof(T)) return false;
        value = load_le<T>(bytes_.data() + pos_);
        pos_ += sizeof(T);
        return true;
    }

    bool get_string(std::string& out) {
        uint32_t length = 0;
        if (!get(length) || left() < length) return false;
        out.assign(bytes_.substr(pos_, length));
        pos_ += length;
        return true;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

uint64_t common_prefix(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    // Whole words first: long equal stretches are the common case.
    while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

uint64_t common_suffix(std::string_view a, std::string_view b, uint64_t limit) {
    uint64_t i = 0;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
    return i;
}

// The last occurrence of `needle` starting at or before `pos` (npos when none).
size_t rfind_at_or_before(std::string_view text, std::string_view needle, size_t pos) {
    if (needle.size() > text.size()) return std::string_view::npos;
    size_t start = std::min(pos, text.size() - needle.size());
    if (needle.empty()) return start;
    const char first = needle.front();
    const void* data = text.data();
    for (;;) {
        const void* hit = ::memrchr(data, first, start + 1);
        if (hit == nullptr) return std::string_view::npos;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (std::memcmp(text.data() + at, needle.data(), needle.size()) == 0) return at;
        if (at == 0) return std::string_view::npos;
        start = at - 1;
    }
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Where the next hunk may begin after one that removed `removed` bytes at
// `position`: two pure insertions never share a position.
uint64_t next_limit(uint64_t position, const Hunk& hunk) {
    return saturating_add(saturating_add(position, hunk.removed.size()), hunk.removed.empty() ? 1 : 0);
}

}  // namespace

std::vector<Hunk> diff(std::string_view base, std::string_view text, uint64_t context) {
    if (base == text) return {};
    const uint64_t p = common_prefix(base, text);
    const uint64_t shorter = std::min(base.size(), text.size());
    const uint64_t s = common_suffix(base, text, shorter - p);
    Hunk hunk;
    hunk.position = p;
    const uint64_t before = std::min(context, p);
    hunk.before.assign(base.substr(p - before, before));
    hunk.removed.assign(base.substr(p, base.size() - s - p));
    hunk.inserted.assign(text.substr(p, text.size() - s - p));
    hunk.after.assign(base.substr(base.size() - s, std::min(context, s)));
    std::vector<Hunk> hunks;
    hunks.push_back(std::move(hunk));
    return hunks;
}

std::string encode(std::span<const Hunk> hunks) {
    if (hunks.size() > kMaxCount) throw std::length_error("editor::patch::encode: more than 2^32-1 hunks");
    uint64_t total = 8;
    for (const Hunk& h : hunks) {
        total += kMinHunkBytes + h.before.size() + h.removed.size() + h.inserted.size() + h.after.size();
    }
    std::string out;
    out.reserve(static_cast<size_t>(total));
    out += kMagic;
    append_le<uint32_t>(out, static_cast<uint32_t>(hunks.size()));
    for (const Hunk& h : hunks) {
        append_le<uint64_t>(out, h.position);
        put_string(out, h.before);
        put_string(out, h.removed);
        put_string(out, h.inserted);
        put_string(out, h.after);
    }
    return out;
}

std::optional<std::vector<Hunk>> decode(std::string_view bytes) {
    if (bytes.size() < 8 || bytes.substr(0, 4) != kMagic) return std::nullopt;
    Reader reader(bytes.substr(4));
    uint32_t count = 0;
    reader.get(count);
    // Each hunk needs at least kMinHunkBytes: a count beyond what the input
    // can hold is refused before anything is reserved for it.
    if (count > (bytes.size() - 8) / kMinHunkBytes) return std::nullopt;
    // Grown as hunks are read, so that a count which the data then fails to
    // back costs no more than the hunks that were really there.
    std::vector<Hunk> hunks;
    hunks.reserve(std::min<uint32_t>(count, 1024));
    for (uint32_t i = 0; i < count; ++i) {
        Hunk& h = hunks.emplace_back();
        if (!reader.get(h.position) || !reader.get_string(h.before) || !reader.get_string(h.removed) ||
            !reader.get_string(h.inserted) || !reader.get_string(h.after)) {
            return std::nullopt;
        }
    }
    if (reader.left() != 0) return std::nullopt;
    return hunks;
}

bool fits_at(std::string_view text, std::span<const Hunk> hunks) {
    uint64_t next = 0;
    for (const Hunk& h : hunks) {
        const uint64_t pos = h.position;
        if (pos < next || pos > text.size() || pos < h.before.size()) return false;
        const uint64_t start = pos - h.before.size();
        const uint64_t needed = static_cast<uint64_t>(h.before.size()) + h.removed.size() + h.after.size();
        if (text.size() - start < needed) return false;
        if (text.substr(start, h.before.size()) != h.before || text.substr(pos, h.removed.size()) != h.removed ||
            text.substr(pos + h.removed.size(), h.after.size()) != h.after) {
            return false;
        }
        next = next_limit(pos, h);
    }
    return true;
}

LocateResult locate(std::string_view text, std::span<const Hunk> hunks) {
    LocateResult result;
    result.positions.reserve(hunks.size());
    const uint64_t size = text.size();
    uint64_t limit = 0;
    bool found_any = false;
    uint64_t last_recorded = 0;  // of the last hunk found
    uint64_t last_found = 0;
    std::string needle;
    for (const Hunk& h : hunks) {
        uint64_t expected = h.position;
        if (found_any) {
            expected = h.position < last_recorded ? last_found
                                                  : saturating_add(last_found, h.position - last_recorded);
        }
        const uint64_t before = h.before.size();
        const uint64_t floor = limit > before ? limit - before : 0;
        if (floor > size) {
            ++result.missing;
            continue;
        }
        const uint64_t ideal = expected > before ? expected - before : 0;
        const uint64_t target = std::min(size, ideal);

        needle.clear();
        needle += h.before;
        needle += h.removed;
        needle += h.after;

        const size_t npos = std::string_view::npos;
        const size_t forward = text.find(needle, static_cast<size_t>(std::max(target, floor)));
        size_t backward = npos;
        if (ideal >= floor) {
            backward = rfind_at_or_before(text, needle, static_cast<size_t>(target));
            if (backward != npos && backward < floor) backward = npos;
        }
        size_t start = npos;
        if (forward != npos && backward != npos) {
            start = (forward - target < target - backward) ? forward : backward;
        } else {
            start = forward != npos ? forward : backward;
        }
        if (start == npos) {
            ++result.missing;
            continue;
        }
        const uint64_t position = start + before;
        result.positions.push_back(position);
        found_any = true;
        last_recorded = h.position;
        last_found = position;
        limit = next_limit(position, h);
    }
    if (result.missing != 0) result.positions.clear();
    return result;
}

std::string apply(std::string_view text, std::span<const Hunk> hunks, std::span<const uint64_t> positions) {
    std::string out;
    uint64_t grow = 0;
    for (const Hunk& h : hunks) grow += h.inserted.size();
    out.reserve(static_cast<size_t>(text.size() + grow));
    uint64_t c = 0;
    const size_t n = std::min(hunks.size(), positions.size());
    for (size_t i = 0; i < n; ++i) {
        const uint64_t q = std::min<uint64_t>(text.size(), positions[i]);
        if (q > c) out.append(text.substr(c, q - c));
        out += hunks[i].inserted;
        c = std::max(c, saturating_add(q, hunks[i].removed.size()));
    }
    if (c < text.size()) out.append(text.substr(c));
    return out;
}

std::vector<uint64_t> recorded_positions(std::span<const Hunk> hunks) {
    std::vector<uint64_t> positions;
    positions.reserve(hunks.size());
    for (const Hunk& h : hunks) positions.push_back(h.position);
    return positions;
}

}  // namespace editor::patch
