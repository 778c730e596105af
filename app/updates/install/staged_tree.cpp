#include "app/updates/install/staged_tree.h"

#include <sys/stat.h>

#include <QFile>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/updates/install/running_tree.h"
#include "app/updates/install/update_settings.h"

namespace zun_app::updates {

namespace fs = std::filesystem;

namespace {

bool refuse(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

QString shown(const fs::path& path) { return QFile::decodeName(path.c_str()); }

bool inside(const fs::path& path, const fs::path& root) {
    const std::string& p = path.native();
    const std::string& r = root.native();
    return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

// Whether every entry below `top` is a plain file, a folder or a link
// that resolves inside `top`.
bool entries_are_plain(const fs::path& top, QString* reason) {
    std::error_code error;
    const fs::path canonical_top = fs::canonical(top, error);
    if (error) return refuse(reason, shown(top) + QStringLiteral(": ") + QString::fromStdString(error.message()));
    fs::recursive_directory_iterator it(top, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return refuse(reason, shown(path) + QStringLiteral(": cannot be read"));
        if (st.st_mode & (S_ISUID | S_ISGID)) return refuse(reason, shown(path) + QStringLiteral(": set-id bit"));
        if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) continue;
        if (!S_ISLNK(st.st_mode)) return refuse(reason, shown(path) + QStringLiteral(": not a file, folder or link"));
        const fs::path target = fs::read_symlink(path, error);
        if (error || target.is_absolute())
            return refuse(reason, shown(path) + QStringLiteral(": link leaves the tree"));
        const fs::path resolved = fs::weakly_canonical(path.parent_path() / target, error);
        if (error || !inside(resolved, canonical_top))
            return refuse(reason, shown(path) + QStringLiteral(": link leaves the tree"));
    }
    if (error) return refuse(reason, shown(top) + QStringLiteral(": ") + QString::fromStdString(error.message()));
    return true;
}

}  // namespace

std::optional<QString> validated_staged_tree(const QString& staging, const QString& version, QString* reason) {
    std::error_code error;
    fs::path top;
    int entries = 0;
    for (fs::directory_iterator it(QFile::encodeName(staging).toStdString(), error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        ++entries;
        top = it->path();
    }
    if (error || entries != 1) {
        refuse(reason, QStringLiteral("the archive must hold exactly one top folder"));
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(top.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        refuse(reason, QStringLiteral("the archive's top entry is not a folder"));
        return std::nullopt;
    }
    const QString tree = shown(top);
    if (::lstat((top / "bin/zun").c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0) {
        refuse(reason, QStringLiteral("bin/zun is not an executable file"));
        return std::nullopt;
    }
    const std::optional<TreeMarker> marker = read_tree_marker(tree);
    if (!marker || marker->id != this_tree_id()) {
        refuse(reason, QStringLiteral("the tree marker is missing or names another tree"));
        return std::nullopt;
    }
    if (marker->version != version) {
        refuse(reason, QStringLiteral("the tree is version %1, the signed release %2").arg(marker->version, version));
        return std::nullopt;
    }
    if (!entries_are_plain(top, reason)) return std::nullopt;
    return tree;
}

}  // namespace zun_app::updates
