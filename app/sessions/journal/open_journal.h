// The open-attempt journal and the crash quarantine list, both kept in the
// application's settings store. While a file is being opened (and for a few
// seconds after it is shown) its path stands in "session/pendingOpen"; a
// crash leaves it there, and the next start turns it into a strike on the
// quarantine list ("session/quarantine", compact JSON), which the open road
// consults before it opens a file.
//
// The journal holds a list: every attempt still in flight or inside its
// hold time is listed, so that a crash is charged to every file that may
// have caused it, not only to the one opened last. A plain string stored by
// an older build reads as a list of one.
//
// GUI thread only. Nothing is cached: every call reads the store again.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "editor/recovery/quarantine_list.h"

namespace zun_app::journal {

inline constexpr char kPendingKey[] = "session/pendingOpen";
inline constexpr char kQuarantineKey[] = "session/quarantine";
inline constexpr int kFormatVersion = 1;

// Lists a path in the journal for as long as it lives (written and synced
// before the constructor returns); unless released, the destructor takes
// the path out again.
class OpenAttempt {
public:
    explicit OpenAttempt(const QString& path);
    ~OpenAttempt();
    OpenAttempt(const OpenAttempt&) = delete;
    OpenAttempt& operator=(const OpenAttempt&) = delete;

    // Lists the path again when something took it out meanwhile (another
    // open that ended while a question of this one was open).
    void rearm();

    const QString& path() const { return path_; }
    // Set when the entry is handed to a timer that clears it later.
    bool released = false;

private:
    QString path_;
};

// Takes one listing of `path` (compared exactly, letter case included) out
// of the journal; changes nothing when it is not listed.
void clear_pending(const QString& path);

// Removes the journal key altogether (a clean quit).
void clear_pending_on_quit();

// Charges a strike to every path left in the journal by a run that did not
// end cleanly, removes the key and returns those paths in journal order
// (each once); empty when the key was absent, and then nothing is written.
QStringList promote_pending();

bool is_quarantined(const QString& path);

// Removes the entry of the file as it is now, if there is one.
void forget(const QString& path);

// The stored list and its parts, for the functions above and their tests.
std::vector<editor::QuarantineEntry> load_list();
void save_list(const std::vector<editor::QuarantineEntry>& entries);
editor::FileIdentity identity_of(const QString& path);

}  // namespace zun_app::journal
