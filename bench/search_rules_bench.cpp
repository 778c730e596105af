// The global rule files at their read cap, on the GUI thread where the
// watcher re-reads them: a file-sets.json of about 20,000 small sets and an
// exclude file of about 60,000 lines, each just under 1 MiB (target: each
// read at most 16 ms), and the text form of those sets (target: 16 ms).
// Python's json.loads of the same file, timed inside Python, is printed
// beside it for scale.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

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
        const QByteArray name = i % 5 == 0 ? QByteArray("Набор ") + QByteArray::number(i) : "Set " + QByteArray::number(i);
        QByteArray entry = "  \"" + name + "\": [\"*.a" + QByteArray::number(i) + "\",\"src/" +
                           QByteArray::number(i) + "/*.cpp\",\"日記" + QByteArray::number(i % 97) + ".txt\"]";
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

template <class F>
double median_ms(int runs, F&& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        bench::Stopwatch watch;
        body();
        times.push_back(watch.ms());
    }
    return bench::median(times);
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
    // Unchanged content: every set is compared with the held one.
    bench::figure("search_rules_read_file_sets_cap_ms",
                  median_ms(kRuns, [&] { files.read(RuleFile::FileSets); }), "ms");
    // Changed content: the new sets replace the held ones and `changed` goes out.
    QByteArray other = sets_text;
    other.replace("\"Set 1\"", "\"Set x\"");
    const QString sets_path = files.path(RuleFile::FileSets);
    std::vector<double> changed_times;
    for (int i = 0; i < kRuns; ++i) {
        put(sets_path, i % 2 == 0 ? other : sets_text);
        bench::Stopwatch watch;
        files.read(RuleFile::FileSets);
        changed_times.push_back(watch.ms());
    }
    bench::figure("search_rules_read_file_sets_cap_changed_ms", bench::median(changed_times), "ms");
    put(sets_path, sets_text);
    files.read(RuleFile::FileSets);
    bench::figure("search_rules_read_excludes_cap_ms",
                  median_ms(kRuns, [&] { files.read(RuleFile::Excludes); }), "ms");
    bench::figure("search_rules_reload_both_cap_ms", median_ms(kRuns, [&] { files.reload(); }), "ms");
    volatile qsizetype sink = 0;
    bench::figure("search_rules_current_text_file_sets_ms",
                  median_ms(kRuns, [&] { sink = sink + files.current_text(RuleFile::FileSets).size(); }), "ms");

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QProcess process;
        process.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import json, sys, time\n"
                                              "data = open(sys.argv[1], 'rb').read()\n"
                                              "times = []\n"
                                              "for _ in range(31):\n"
                                              "    start = time.perf_counter()\n"
                                              "    json.loads(data)\n"
                                              "    times.append(time.perf_counter() - start)\n"
                                              "print(sorted(times)[len(times) // 2] * 1000)\n"),
                               sets_path});
        if (process.waitForFinished(120000) && process.exitCode() == 0) {
            bench::figure("python_json_loads_file_sets_ms", process.readAllStandardOutput().trimmed().toDouble(), "ms");
        }
    }
    return sink == -1;
}
