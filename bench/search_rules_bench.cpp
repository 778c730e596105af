// The global rule files at their read cap, on the GUI thread where the
// watcher re-reads them: a file-sets.json of about 20,000 small sets and an
// exclude file of about 74,000 lines, each just under 1 MiB (target: each
// read at most 16 ms), and the text form of those sets (target: 16 ms).
// Python's json.loads of the same file, timed inside Python, is printed
// beside it for scale.
// Links: zun_app_search_panel
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <time.h>

#include <string>
#include <vector>

#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "bench_support.h"
#include "qt_bench_app.h"

namespace {

using zun_app::RuleFile;
using zun_app::SearchRuleFiles;

// Entries in the canonical form until the next would pass the cap; some
// names and patterns are not ASCII.
QByteArray file_sets_at_cap(int* count) {
    QByteArray text = "{\n";
    QByteArray last;
    for (int i = 0;; ++i) {
        const QByteArray number = QByteArray::number(i);
        const QByteArray name = (i % 5 == 0 ? QByteArray("Набор ") : QByteArray("Set ")) + number;
        QByteArray entry = "  \"" + name + "\": [\"*." + number + "\",\"src/" + number + "/*\",\"日記" +
                           QByteArray::number(i % 97) + "*\"]";
        if (text.size() + last.size() + entry.size() + 8 > zun_app::rule_files::kMaxBytes) {
            *count = i;
            break;
        }
        if (!last.isEmpty()) text += last + ",\n";
        last = std::move(entry);
    }
    return text + last + "\n}\n";
}

QByteArray excludes_at_cap(int* count) {
    QByteArray text;
    for (int i = 0;; ++i) {
        const QByteArray line = (i % 7 == 0 ? "# группа " : "build-") + QByteArray::number(i) + "/\n";
        if (text.size() + line.size() > zun_app::rule_files::kMaxBytes) {
            *count = i;
            return text;
        }
        text += line;
    }
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Prints the median wall time of `body` as `name` and its median processor
// time as `name`_cpu: on a loaded machine the wall time also holds the waits
// for a processor.
template <class F>
void time_ms(const std::string& name, int runs, F&& body) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpu_start = bench::thread_cpu_ms();
        bench::Stopwatch watch;
        body(i);
        wall.push_back(watch.ms());
        cpu.push_back(bench::thread_cpu_ms() - cpu_start);
    }
    bench::figure(name.c_str(), bench::median(wall), "ms");
    bench::figure((name + "_cpu").c_str(), bench::median(cpu), "ms");
}

}  // namespace

int main(int argc, char** argv) {
    bench::QtBenchApp qt(argc, argv);
    SearchRuleFiles& files = SearchRuleFiles::instance();

    int sets = 0;
    const QByteArray sets_text = file_sets_at_cap(&sets);
    int lines = 0;
    const QByteArray excludes_text = excludes_at_cap(&lines);
    put(files.path(RuleFile::FileSets), sets_text);
    put(files.path(RuleFile::Excludes), excludes_text);
    files.reload();
    if (files.error(RuleFile::FileSets) || files.stored_sets().size() != sets) {
        std::fprintf(stderr, "the generated file-sets.json did not read back\n");
        return 1;
    }
    bench::figure("search_rules_file_sets_count", sets, "sets");
    bench::figure("search_rules_file_sets_bytes", double(sets_text.size()), "bytes");
    bench::figure("search_rules_exclude_lines", lines, "lines");

    constexpr int kRuns = 31;
    // The same bytes again, as the watcher finds them after most saves.
    time_ms("search_rules_read_file_sets_cap_unchanged_ms", kRuns, [&](int) { files.read(RuleFile::FileSets); });
    // Other bytes: parsed, compared with the held sets, which they replace,
    // and `changed` goes out. The file is rewritten after each timed read.
    QByteArray other = sets_text;
    other.replace("\"Set 1\"", "\"Set x\"");
    const QString sets_path = files.path(RuleFile::FileSets);
    put(sets_path, other);
    time_ms("search_rules_read_file_sets_cap_ms", kRuns, [&](int i) {
        files.read(RuleFile::FileSets);
        put(sets_path, i % 2 == 0 ? sets_text : other);
    });
    // A file outside the strict grammar (one number with an exponent) is
    // judged by Qt's reader first.
    QByteArray lenient = sets_text;
    lenient.replace("\"Set 2\": [", "\"Set 2\": [1e0,");
    QByteArray lenient_other = lenient;
    lenient_other.replace("\"Set 1\"", "\"Set x\"");
    put(sets_path, lenient_other);
    time_ms("search_rules_read_file_sets_cap_lenient_ms", kRuns, [&](int i) {
        files.read(RuleFile::FileSets);
        put(sets_path, i % 2 == 0 ? lenient : lenient_other);
    });
    put(sets_path, sets_text);
    files.read(RuleFile::FileSets);
    QByteArray other_excludes = excludes_text;
    other_excludes[0] = '!';
    const QString excludes_path = files.path(RuleFile::Excludes);
    put(excludes_path, other_excludes);
    time_ms("search_rules_read_excludes_cap_ms", kRuns, [&](int i) {
        files.read(RuleFile::Excludes);
        put(excludes_path, i % 2 == 0 ? excludes_text : other_excludes);
    });
    time_ms("search_rules_reload_both_cap_unchanged_ms", kRuns, [&](int) { files.reload(); });
    volatile qsizetype sink = 0;
    time_ms("search_rules_current_text_file_sets_ms", kRuns,
            [&](int) { sink = sink + files.current_text(RuleFile::FileSets).size(); });

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QProcess process;
        process.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import json, sys, time\n"
                                              "data = open(sys.argv[1], 'rb').read()\n"
                                              "wall, cpu = [], []\n"
                                              "for _ in range(31):\n"
                                              "    w, c = time.perf_counter(), time.thread_time()\n"
                                              "    json.loads(data)\n"
                                              "    wall.append(time.perf_counter() - w)\n"
                                              "    cpu.append(time.thread_time() - c)\n"
                                              "print(sorted(wall)[15] * 1000, sorted(cpu)[15] * 1000)\n"),
                               sets_path});
        const QList<QByteArray> figures = process.waitForFinished(120000) && process.exitCode() == 0
                                              ? process.readAllStandardOutput().trimmed().split(' ')
                                              : QList<QByteArray>();
        if (figures.size() == 2) {
            bench::figure("python_json_loads_file_sets_ms", figures[0].toDouble(), "ms");
            bench::figure("python_json_loads_file_sets_ms_cpu", figures[1].toDouble(), "ms");
        }
    }
    return sink == -1;
}
