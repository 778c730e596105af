// The crash journal of rich-document extraction. Find in files and the
// content index hand every rich document of the searched folders to a
// format plug-in; one malformed document that crashes its reader would take
// the program down at every search and every index build. So, while a
// plug-in reads a document, the document's path, size and time stand in a
// journal file of this process, written through a shared mapping before the
// call and cleared after it, never flushed: a crash leaves the page cache,
// and so the file, behind, and no system call is added to each document.
// At start a journal whose process has died is taken over: the documents it
// still names are kept out of extraction until their size or modification
// time changes, and every document kept out is counted, so a search can say
// that it did not read them.
//
// The folder (made 0700, files 0600) holds "<pid>-<random>.journal", one per
// live process and held by it with flock, so that a journal whose lock can
// be taken belongs to a process that is gone; "quarantine", the documents
// kept out (at most editor::kQuarantineCapacity, oldest crash dropped
// first); and "lock", held while a process creates its journal or takes
// over others. Files not owned by this user, or writable by others, are
// passed over with one log line.
//
// Thread-safe: `begin` and `keeps_out` run on the search and index threads.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "editor/recovery/quarantine_list.h"

namespace zun_app {

class ExtractionJournal {
public:
    // The program's journal in "extraction" of the application's local data
    // folder, made on first use (the main window's construction).
    static ExtractionJournal& instance();

    // Takes over the dead journals in `folder` and opens this one's own. An
    // empty folder, or one that cannot be made safely, gives a journal that
    // records nothing and keeps nothing out.
    explicit ExtractionJournal(const QString& folder);
    // Removes this process's journal file.
    ~ExtractionJournal();
    ExtractionJournal(const ExtractionJournal&) = delete;
    ExtractionJournal& operator=(const ExtractionJournal&) = delete;

    // Names a document in the journal for as long as it lives.
    class Entry {
    public:
        Entry() = default;
        ~Entry();
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        friend class ExtractionJournal;
        Entry(ExtractionJournal* journal, size_t slot) : journal_(journal), slot_(slot) {}
        void clear();
        ExtractionJournal* journal_ = nullptr;
        size_t slot_ = 0;
    };

    // The path with the size and time it has on disk now; none when it
    // cannot be looked at.
    static std::optional<editor::FileIdentity> identity_of(const std::string& path);

    // True, and counted, when the document as it is now was being read when
    // an earlier process died.
    bool keeps_out(const editor::FileIdentity& document);
    // Records the document until the entry goes. A path longer than the
    // journal's record holds, or one more document than its records while
    // all are in use, is not recorded (nor anything after a write fault).
    Entry begin(const editor::FileIdentity& document);

    // The documents a journal file names as being read now.
    static std::vector<editor::FileIdentity> recorded(const std::string& journal_file);

    // Documents kept out since this journal was made.
    uint64_t kept_out() const { return kept_out_.load(std::memory_order_relaxed); }
    // The documents being kept out, in the order of their crashes.
    const std::vector<editor::QuarantineEntry>& quarantine() const { return quarantine_; }
    // The journal file of this process; empty when it records nothing.
    const std::string& file() const { return file_; }

private:
    void take_over(const std::string& folder);
    void open_own(const std::string& folder);
    void end(size_t slot);

    std::string file_;
    int fd_ = -1;
    char* records_ = nullptr;  // the journal file, mapped shared
    std::vector<editor::QuarantineEntry> quarantine_;  // fixed once made
    std::atomic<uint64_t> kept_out_{0};
    std::atomic<bool> broken_{false};  // a write into the mapping faulted
    std::atomic<bool> full_reported_{false};
    std::mutex slots_mutex_;
    std::vector<bool> slots_in_use_;
};

}  // namespace zun_app
