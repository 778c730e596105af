// The platform side of the virus scanner's exclusions: a helper adds folders
// to the scanner's exclusion list (or only reads it back) and tells whether
// the scanner actively scans. This platform has no such scanner; its one
// helper reports the scanner as absent.
#pragma once

#include <QStringList>

namespace zun_app::defender {

enum class RunningMode : int {
    Unknown = 0,  // not asked yet
    Active = 1,
    Absent = 2,   // passive or not installed
};

struct HelperResult {
    // 0 done, 1 cancelled by the user, 2 unavailable, anything else a failure.
    int status = 0;
    // The scanner's whole exclusion list after the run.
    QStringList paths;
};

class Helper {
public:
    virtual ~Helper() = default;
    // Adds `folders` (in the scanner's native form; none for a re-read) and
    // reads the list back. Runs on the service's pool thread.
    virtual HelperResult run(const QStringList& folders) = 0;
    virtual RunningMode running_mode() = 0;
};

class NoDefenderHelper : public Helper {
public:
    HelperResult run(const QStringList& folders) override;
    RunningMode running_mode() override;
};

}  // namespace zun_app::defender
