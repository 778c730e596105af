// Interim stand-in (replaced by the open road work): the journal keeps one
// pending path and a quarantine list matched by path alone (no size or time
// identity, no 32-entry bound, no strike count, no warnings on bad records).
//
// The open-attempt journal and the quarantine list: a file whose opening
// crashed the program is not opened again without asking.
#pragma once

#include <QString>

namespace zun_app::journal {

// Writes "session/pendingOpen" for the file being opened and syncs; clears
// it again when it ends, unless released.
class OpenAttempt {
public:
    explicit OpenAttempt(const QString& path);
    ~OpenAttempt();
    OpenAttempt(const OpenAttempt&) = delete;
    OpenAttempt& operator=(const OpenAttempt&) = delete;

    void rearm();
    const QString& path() const { return path_; }
    bool released() const { return released_; }
    void release() { released_ = true; }

private:
    QString path_;
    bool released_ = false;
};

// Removes the journal key when it still names `path`.
void clear_pending(const QString& path);
// A leftover attempt becomes a quarantine entry; its path, or empty.
QString promote_pending();
bool is_quarantined(const QString& path);
void forget(const QString& path);

}  // namespace zun_app::journal

namespace zun_app {

// Keeps the attempt's journal entry 5000 ms longer.
void hold_open_marker(journal::OpenAttempt& attempt, const QString& path);

}  // namespace zun_app
