#include "editor/workspace/rules/ignore_chain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "editor/workspace/rules/root_rules.h"

namespace editor {

IgnoreChain::IgnoreChain(std::shared_ptr<const IgnoreChain> parent_, std::string dir_, IgnoreList list_)
    : parent(std::move(parent_)), dir(std::move(dir_)), list(std::move(list_)) {
    if (parent) extra_lists = parent->extra_lists;
}

IgnoreChain::IgnoreChain(IgnoreList list_, std::shared_ptr<const std::vector<IgnoreList>> extra_lists_)
    : list(std::move(list_)) {
    if (extra_lists_ && !extra_lists_->empty()) extra_lists = std::move(extra_lists_);
}

bool IgnoreChain::is_ignored(std::string_view path, bool is_dir) const {
    bool ignored = false;
    for (const IgnoreChain* level = this; level != nullptr; level = level->parent.get()) {
        std::string_view subject = path;
        if (!level->dir.empty()) {
            const std::string& d = level->dir;
            if (path.size() <= d.size() || path.compare(0, d.size(), d) != 0 || path[d.size()] != '/') continue;
            subject = path.substr(d.size() + 1);
        }
        const int verdict = level->list.match(subject, is_dir);
        if (verdict != IgnoreList::kNoMatch) {
            ignored = verdict == IgnoreList::kIgnored;
            break;
        }
    }
    if (!extra_lists) return ignored;
    for (const IgnoreList& extra : *extra_lists) {
        const int verdict = extra.match(path, is_dir);
        const bool admits = verdict == IgnoreList::kReincluded || (verdict == IgnoreList::kNoMatch && !ignored);
        if (!admits) return true;
    }
    return false;
}

namespace detail {

IgnoreList read_ignore_file_at(int dir_fd, const char* name, bool ignore_case) {
    IgnoreList empty;
    empty.ignore_case = ignore_case;
    int fd;
    do {
        fd = ::openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return empty;
    // Only a regular file is read: a FIFO or a device under the name must
    // neither block nor hand out endless bytes.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return empty;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    const size_t want = size < kIgnoreFileReadLimit ? static_cast<size_t>(size) : kIgnoreFileReadLimit;
    std::string bytes(want, '\0');
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, bytes.data() + got, want - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    if (bytes.find('\0') != std::string::npos) return empty;
    return IgnoreList::from_text(bytes, ignore_case);
}

IgnoreList read_ignore_file(const std::filesystem::path& path, bool ignore_case) {
    return read_ignore_file_at(AT_FDCWD, path.c_str(), ignore_case);
}

}  // namespace detail

IgnoreChainPtr extend_chain(IgnoreChainPtr parent, const RootRules& rules, const std::filesystem::path& root,
                            std::string_view rel, int dir_fd) {
    if (!rules.use_ignore_files) return parent;
    IgnoreChainPtr result = std::move(parent);
    const std::filesystem::path folder = rel.empty() ? root : root / std::filesystem::path(std::string(rel));
    const auto read = [&](const char* name) {
        if (dir_fd >= 0) return detail::read_ignore_file_at(dir_fd, name, rules.ignore_case);
        return detail::read_ignore_file(folder / name, rules.ignore_case);
    };
    if (rel.empty()) {
        IgnoreList exclude = read(".git/info/exclude");
        if (!exclude.empty()) result = std::make_shared<const IgnoreChain>(result, std::string(), std::move(exclude));
    }
    IgnoreList own = read(".gitignore");
    if (!own.empty()) result = std::make_shared<const IgnoreChain>(result, std::string(rel), std::move(own));
    return result;
}

IgnoreChainPtr chain_for_dir(const RootRules& rules, const std::filesystem::path& root, const std::string& rel_dir,
                             IgnoreChainCache& cache) {
    if (auto hit = cache.find(rel_dir); hit != cache.end()) return hit->second;
    IgnoreChainPtr parent;
    if (rel_dir.empty()) {
        parent = rules.base_chain;
    } else {
        const size_t slash = rel_dir.rfind('/');
        parent = chain_for_dir(rules, root, slash == std::string::npos ? std::string() : rel_dir.substr(0, slash), cache);
    }
    IgnoreChainPtr chain = extend_chain(std::move(parent), rules, root, rel_dir);
    return cache.emplace(rel_dir, std::move(chain)).first->second;
}

}  // namespace editor
