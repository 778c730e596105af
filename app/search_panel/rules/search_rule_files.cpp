#include "app/search_panel/rules/search_rule_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTimer>

#include "app/search_panel/rules/json_strict.h"
#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_file_text.h"
#include "app/search_panel/rules/rule_file_write.h"
#include "editor/workspace/rules/root_rules.h"

namespace zun_app {

namespace {

constexpr int kRereadDelayMs = 250;

QString default_name(RuleFile file) {
    return file == RuleFile::Excludes ? QStringLiteral("search-excludes.default.gitignore")
                                      : QStringLiteral("file-sets.default.json");
}

}  // namespace

QStringList factory_excludes() {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(editor::kDefaultExcludes.size()));
    for (const std::string_view line : editor::kDefaultExcludes) {
        lines.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
    return lines;
}

SearchRuleFiles& SearchRuleFiles::instance() {
    static SearchRuleFiles owner;
    return owner;
}

SearchRuleFiles::SearchRuleFiles()
    : config_folder_(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)),
      watcher_(new QFileSystemWatcher(this)),
      reread_timer_(new QTimer(this)),
      excludes_(factory_excludes()) {
    qRegisterMetaType<RuleFile>();
    qRegisterMetaType<RuleFileError>();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QObject::destroyed, this, [this] {
            delete watcher_;
            watcher_ = nullptr;
            delete reread_timer_;
            reread_timer_ = nullptr;
        });
    }
    reread_timer_->setObjectName(QStringLiteral("ruleFilesReread"));
    reread_timer_->setSingleShot(true);
    reread_timer_->setInterval(kRereadDelayMs);
    connect(reread_timer_, &QTimer::timeout, this, &SearchRuleFiles::reload);

    QDir().mkpath(config_folder_);
    watcher_->addPath(config_folder_);
    const auto restart = [this] {
        if (reread_timer_ != nullptr) reread_timer_->start();
    };
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, restart);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, restart);

    read(RuleFile::Excludes);
    read(RuleFile::FileSets);
    watch_files();
}

QString SearchRuleFiles::file_name(RuleFile file) {
    return file == RuleFile::Excludes ? QStringLiteral("search-excludes.gitignore") : QStringLiteral("file-sets.json");
}

QString SearchRuleFiles::path(RuleFile file) const { return config_folder_ + QLatin1Char('/') + file_name(file); }

QString SearchRuleFiles::default_path(RuleFile file) const {
    return config_folder_ + QLatin1Char('/') + default_name(file);
}

std::optional<RuleFileError> SearchRuleFiles::error(RuleFile file) const { return errors_[static_cast<int>(file)]; }

QByteArray SearchRuleFiles::current_text(RuleFile file) const {
    return file == RuleFile::Excludes ? rule_files::exclude_text(excludes_) : rule_files::file_set_text(stored_sets_);
}

void SearchRuleFiles::read(RuleFile file) {
    const int index = static_cast<int>(file);
    const rule_files::Read read = rule_files::read_file(path(file), file_name(file));
    if (read.error) return hold_error(file, *read.error);
    std::optional<QByteArray> bytes;
    if (read.exists) bytes = read.data;

    bool differs = false;
    // The watcher reads a file again after every save, most often to find
    // what it held before; only other bytes are parsed.
    if (bytes != read_bytes_[index]) {
        if (file == RuleFile::Excludes) {
            QStringList lines = read.exists ? rule_files::exclude_lines(read.data) : factory_excludes();
            differs = lines != excludes_;
            excludes_ = std::move(lines);
        } else {
            // Strict JSON is read straight from its text; Qt's reader judges
            // everything else, and gives the message of an error.
            if (!rule_files::is_plain_json_object(read.data)) {
                const rule_files::JsonRead json = rule_files::json_object_of(read, file_name(file));
                if (json.error) return hold_error(file, *json.error);
            }
            QList<file_sets::UserSet> sets = rule_files::sets_of(read.data);
            differs = sets != stored_sets_;
            stored_sets_ = std::move(sets);
        }
        read_bytes_[index] = std::move(bytes);
    }
    std::optional<RuleFileError>& held = errors_[index];
    const bool cleared = held.has_value();
    held.reset();
    if (differs || cleared) emit changed(file);
}

void SearchRuleFiles::hold_error(RuleFile file, const RuleFileError& error) {
    std::optional<RuleFileError>& held = errors_[static_cast<int>(file)];
    if (held && *held == error) return;
    held = error;
    emit readFailed(error);
}

void SearchRuleFiles::reload() {
    read(RuleFile::Excludes);
    read(RuleFile::FileSets);
    watch_files();
}

void SearchRuleFiles::watch_files() {
    if (watcher_ == nullptr) return;
    const QStringList watched = watcher_->files();
    for (RuleFile file : {RuleFile::Excludes, RuleFile::FileSets}) {
        const QString target = path(file);
        if (QFileInfo::exists(target) && !watched.contains(target)) watcher_->addPath(target);
    }
}

bool SearchRuleFiles::write_text(const QString& target, const QByteArray& text) {
    QString reason;
    if (rule_files::write_file(target, text, &reason)) return true;
    qWarning("search rules: %s could not be written: %s", qUtf8Printable(QDir::toNativeSeparators(target)),
             qUtf8Printable(reason));
    return false;
}

bool SearchRuleFiles::write_excludes(const QStringList& lines) {
    if (!write_text(path(RuleFile::Excludes), rule_files::exclude_text(lines))) return false;
    read(RuleFile::Excludes);
    watch_files();
    return true;
}

bool SearchRuleFiles::write_sets(const QList<file_sets::UserSet>& sets) {
    if (!write_text(path(RuleFile::FileSets), rule_files::file_set_text(sets))) return false;
    read(RuleFile::FileSets);
    watch_files();
    return true;
}

QString SearchRuleFiles::ensure_file(RuleFile file) {
    const QString target = path(file);
    if (QFileInfo(target).isFile()) return target;
    if (!write_text(target, current_text(file))) return {};
    read(file);
    watch_files();
    return target;
}

bool SearchRuleFiles::has_default(RuleFile file) const { return QFileInfo::exists(default_path(file)); }

bool SearchRuleFiles::save_default(RuleFile file) {
    const rule_files::Read source = rule_files::read_file_bytes(path(file), file_name(file));
    if (source.error) {
        qWarning("search rules: %s was not saved as the default: %s", qUtf8Printable(file_name(file)),
                 qUtf8Printable(source.error->message));
        hold_error(file, *source.error);
        return false;
    }
    return write_text(default_path(file), source.exists ? source.data : current_text(file));
}

bool SearchRuleFiles::restore_default(RuleFile file) {
    const rule_files::Read copy = rule_files::read_file_bytes(default_path(file), default_name(file));
    if (!copy.exists) return false;
    if (copy.error) {
        qWarning("search rules: %s cannot be restored: %s", qUtf8Printable(default_name(file)),
                 qUtf8Printable(copy.error->message));
        return false;
    }
    if (!write_text(path(file), copy.data)) return false;
    read(file);
    watch_files();
    return true;
}

bool SearchRuleFiles::reset_factory(RuleFile file) {
    const QString target = path(file);
    const QFileInfo info(target);
    if ((info.exists() || info.isSymLink()) && !QFile::remove(target)) {
        qWarning("search rules: %s could not be removed", qUtf8Printable(QDir::toNativeSeparators(target)));
        return false;
    }
    read(file);
    return true;
}

}  // namespace zun_app
