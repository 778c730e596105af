// Opening a file in a tab: the one road every way of opening ends in. It
// picks the tab kind the file calls for, guards against files that crashed
// the program before (the quarantine gate) and against binary files shown
// as text by accident (the binary gate), and journals the attempt so that a
// crash while the file opens, or in its first seconds on show, quarantines
// it at the next start.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "editor/encoding/text_encoding.h"

namespace editor {
struct LoadedPlugin;
}

namespace zun_app {

namespace journal {
class OpenAttempt;
}

class DocumentTab;
class PluginRichCodec;
class QuarantineNotices;
class TabHost;
class WebPreviewHost;

class OpenRoad : public QObject {
    Q_OBJECT

public:
    // From this size the road shows "Opening %1…" for kAnnounceOpeningMs
    // before the load begins.
    static constexpr uint64_t kAnnounceOpeningFrom = uint64_t{4} << 20;
    static constexpr int kAnnounceOpeningMs = 4000;

    OpenRoad(TabHost& host, QuarantineNotices& notices, WebPreviewHost* previews, QObject* parent = nullptr);

    // Called with the path of each text file just before its load, for a
    // test program that must die inside a load; the program users run sets
    // none. Set once before any window exists.
    using LoadProbe = void (*)(const QString& path);
    static void set_load_probe(LoadProbe probe);

    // Opens `path` in the tab kind it calls for (PDF, table, image, rich
    // document or text), or makes current the tab that shows it already.
    // True when a tab shows the file afterwards; false when it was refused,
    // skipped or failed (reported to the user, or to the log during a
    // session restore). `as_text` asks for a table's file as text; the
    // encoding forces how a text tab decodes it.
    bool open_file_in_tab(const QString& path, bool as_text = false,
                          std::optional<editor::encoding::TextEncoding> encoding = std::nullopt);
    // True when the road may go on: the file is not quarantined, or the
    // user chose to open it anyway.
    bool pass_quarantine_gate(const QString& path);
    // True when the file may be opened as text.
    // `looks_binary` tells whether the file went through the question.
    bool pass_binary_gate(const QString& path, const QString& extension, bool as_text, bool* looks_binary);
    // Journals the file of `widget` (a document tab with a file) for the
    // next 5000 ms, so that a crash meanwhile is charged to it.
    void give_open_marker_to(QWidget* widget);
    // The end of a session restore pass: the held entry of its last tab
    // stays until its hold ends, and the next pass starts with none.
    void restore_pass_ended() { restored_marker_.clear(); }
    // A warning box with OK only; during a session restore a log line.
    void report_open_failure(const QString& title, const QString& text, const QString& reason = QString());
    // Why `path` cannot be opened as a file, in words for the user ("No
    // such file.", "It is not a regular file.", the system's reason); empty
    // when it can.
    static QString refusal_of(const QString& path);
    // Puts the file at the front of the recent-files list (not during a
    // session restore).
    void record_recent(const QString& path) const;

    // Set by the session restore around each of its opens: the road then
    // asks nothing, logs its failures and lists quarantined files under
    // `owner` in quarantine_skips().
    void set_opening_restored_tab(bool opening, const QString& owner = QString());
    bool opening_restored_tab() const { return opening_restored_tab_; }
    const QString& restoring_owner() const { return restoring_owner_; }
    const QHash<QString, QStringList>& quarantine_skips() const { return quarantine_skips_; }
    // Lists `path` as refused under the restoring owner (only while a
    // restored tab opens).
    void note_quarantine_skip(const QString& path);
    // The skips of every owner, or of one, handed over and forgotten here.
    QHash<QString, QStringList> take_quarantine_skips() { return std::exchange(quarantine_skips_, {}); }
    QStringList take_quarantine_skips(const QString& owner) { return quarantine_skips_.take(owner); }

signals:
    // A PDF tab asks for its text layer as a new document.
    void pdfExtractRequested(const QString& source_path);

private:
    // Adds a tab the road built: the file name as its text, the path as its
    // tooltip, made current.
    void add_opened_tab(DocumentTab* tab, const QString& path);
    // hold_open_marker, noting the entry of a restored tab.
    void hold_marker(journal::OpenAttempt& attempt, const QString& path);
    // The index of the tab that shows `file` (compared as canonical paths), else -1.
    int index_of_file(const std::filesystem::path& file) const;

    TabHost& host_;
    QuarantineNotices& notices_;
    WebPreviewHost* previews_;
    bool opening_restored_tab_ = false;
    QString restoring_owner_;
    QHash<QString, QStringList> quarantine_skips_;
    // The held journal entry of the tab a session restore opened last. The
    // next restored open (or the marker given at the pass's end) takes it
    // out in the same write that lists its own file: that tab is hidden by
    // then, and a pass writes the store once a step with only the file in
    // hand listed.
    QString restored_marker_;
};

// How long the journal keeps naming a file after its tab was added.
inline constexpr int kOpenMarkerHoldMs = 5000;

// The process's codec for the rich documents of `extension` (lower case,
// without the dot) read by `plugin`: built once per plug-in and extension;
// null for no plug-in or one that is switched off.
PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin* plugin, const QString& extension);

// Keeps the journal entry of a successful open for kOpenMarkerHoldMs, on
// the application object (the window's end does not cancel it).
void hold_open_marker(journal::OpenAttempt& attempt, const QString& path);

}  // namespace zun_app
