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
// The journal goes through the program's one settings store: an attempt is
// written to the file before the open it guards begins (what must survive
// is a crash of the program, and a written file survives it), while the end
// of a hold rides on the store's next write, so that an open costs one write
// of the store, not two.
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

// Lists a path in the journal for as long as it lives (written to the file
// before the constructor returns); unless released, the destructor takes
// the path out again, on disk at once. `replaces`, when given, is one
// listing taken out in the same write: the held entry of a file that is no
// longer the one being opened or shown (the previous tab of a session
// restore).
class OpenAttempt {
public:
    explicit OpenAttempt(const QString& path, const QString& replaces = QString());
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
// of the journal; changes nothing when it is not listed. The file follows
// with the store's next write (SettingsStore::kSyncDelayMs at the latest):
// a crash meanwhile charges the file as one inside its hold would.
void clear_pending(const QString& path);

// Removes the journal key altogether, on disk at once (a clean quit).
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
