// The environment for starting the program under test as a new user would:
// this process's environment with HOME, the runtime folder and the XDG
// folders inside `root` (a private 0700 folder), and leak checks off, since
// the system's font library keeps its caches to the end.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace zun_test {

inline QProcessEnvironment program_environment(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root);
    env.insert("XDG_RUNTIME_DIR", root);
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_STATE_HOME", root + "/state");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

}  // namespace zun_test
