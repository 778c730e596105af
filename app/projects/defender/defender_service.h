// The process-wide service for the virus scanner's folder exclusions: it
// keeps a cached copy of the scanner's exclusion list ("defender/exclusions"),
// runs additions and re-reads through the platform helper on a pool of one
// thread, in the order they were asked for, and reports each by its request
// number on the thread that owns the service.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

#include "app/projects/defender/defender_helper.h"

namespace zun_app::defender {

class DefenderService : public QObject {
    Q_OBJECT

public:
    static constexpr char kExclusionsKey[] = "defender/exclusions";

    // Created on first use with this platform's helper; destroyed at exit.
    static DefenderService& instance();

    // A service over `helper`; the process uses instance(), tests make their
    // own with a helper they control.
    explicit DefenderService(std::shared_ptr<Helper> helper, QObject* parent = nullptr);
    ~DefenderService() override;

    QStringList exclusions() const { return exclusions_; }
    QString home() const { return home_; }
    RunningMode running_mode() const { return mode_; }

    // False once the scanner is known to be passive or absent; otherwise
    // whether some folder is not covered yet.
    bool should_offer(const QStringList& folders) const;
    // Asks the helper for the running mode (once; construction queues it).
    void query_mode();
    // Re-reads the exclusion list; ends in refreshed or cancelled.
    int refresh();
    // Adds the folders the cache does not cover; ends in finished or
    // cancelled. Folders without a drive letter or a network prefix are
    // refused at once.
    int exclude(const QStringList& folders);

signals:
    void exclusionsChanged();
    void finished(int id, const QStringList& added, const QStringList& failed);
    void refreshed(int id, bool ok);
    void cancelled(int id);

private:
    void run(int id, const QStringList& request, const QStringList& rejected, bool addition);
    void apply(int id, const HelperResult& result, const QStringList& request, const QStringList& rejected,
               bool addition);
    void store(const QStringList& paths);

    std::shared_ptr<Helper> helper_;
    QStringList exclusions_;
    QString home_;
    RunningMode mode_ = RunningMode::Unknown;
    int last_id_ = 0;
    bool mode_query_started_ = false;
    QThreadPool pool_;
};

}  // namespace zun_app::defender
