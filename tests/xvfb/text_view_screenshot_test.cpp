// The text view in a real window: starts a virtual X server, runs the window
// program on it (xcb platform), takes a screenshot of the root window and
// checks that text pixels lie where the view's metrics and its layout put
// them, and the background colour everywhere else. Skips where Xvfb or the
// screenshot tools are not installed. Every process it starts is ended when
// the test program ends, also on failure; a failing test leaves its
// screenshot as "text_view_screenshot_failure.png" in the temporary folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kServerStartTimeout{5000};
constexpr milliseconds kWindowTimeout{8000};
constexpr milliseconds kToolTimeout{5000};
// A pixel is ink of a colour when it is more than half-way from the
// background to that colour (in the channel that differs most), and at least
// this far from the background.
constexpr int kMinInk = 16;
// A pixel is background when every channel is this near to it.
constexpr int kBackgroundTolerance = 6;
constexpr char kFailureShot[] = "text_view_screenshot_failure.png";

std::optional<std::string> find_on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + '/' + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// This process's environment with the X display and the xcb platform set, and
// nothing that would scale the window or send it to another platform.
std::vector<std::string> child_environment(const std::string& display) {
    static const char* const kDropped[] = {"DISPLAY",          "QT_QPA_PLATFORM",         "WAYLAND_DISPLAY",
                                           "QT_SCALE_FACTOR",  "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                           "QT_FONT_DPI",      "QT_ENABLE_HIGHDPI_SCALING"};
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        const std::string key = item.substr(0, item.find('='));
        if (std::none_of(std::begin(kDropped), std::end(kDropped), [&](const char* d) { return key == d; }))
            env.push_back(item);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

// A child process, stopped (SIGTERM, then SIGKILL) and reaped when the object
// goes; it also gets SIGTERM when this process dies first.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // argv[0] is a path. Output and errors go to `log`; `inherited_fd`, when
    // not -1, stays open in the child.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::filesystem::path& log, int inherited_fd = -1) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (log_fd < 0 || null_fd < 0) {
            if (log_fd >= 0) ::close(log_fd);
            if (null_fd >= 0) ::close(null_fd);
            return false;
        }
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(null_fd, 0);
            ::dup2(log_fd, 1);
            ::dup2(log_fd, 2);
            if (inherited_fd >= 0) ::fcntl(inherited_fd, F_SETFD, 0);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        ::close(log_fd);
        ::close(null_fd);
        if (pid < 0) return false;
        pid_ = pid;
        status_.reset();
        return true;
    }

    // The exit code (128 + signal for a signal) once it has ended.
    std::optional<int> poll_exit() {
        if (pid_ > 0 && !status_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = decode(status);
        }
        return status_;
    }

    std::optional<int> wait_exit(milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!poll_exit() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
        return poll_exit();
    }

    void stop() {
        if (pid_ <= 0 || poll_exit()) return;
        ::kill(pid_, SIGTERM);
        if (wait_exit(milliseconds(2000))) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) status_ = decode(status);
    }

private:
    static int decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end; its exit code, or nothing when it could not be
// started or outlived `timeout` (then it is stopped).
std::optional<int> run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                               const std::filesystem::path& log) {
    ChildProcess child;
    if (!child.start(argv, env, log)) return std::nullopt;
    return child.wait_exit(kToolTimeout);
}

std::string log_tail(const std::filesystem::path& log) {
    std::string text = ScratchDir::read(log);
    if (text.size() > 4000) text = "..." + text.substr(text.size() - 4000);
    return text.empty() ? std::string("(no output)") : text;
}

// One visual row as the window program describes it, x in viewport pixels.
struct RowMetrics {
    int index = 0;  // rows below the first visible row
    int line = 0;
    int sub_row = 0;
    bool first = true;
    int first_x0 = 0, first_x1 = 0;  // the row's first visible character
    int last_x0 = 0, last_x1 = 0;    // and its last
    int end_x = 0;                   // where the row ends
};

struct Metrics {
    QPoint origin;  // the viewport's top left on screen
    int viewport_width = 0, viewport_height = 0;
    double device_pixel_ratio = 1;
    int row_height = 0, ascent = 0, char_width = 0, gutter_width = 0, number_right = 0;
    int vertical_scroll = 0, horizontal_scroll = 0;
    int total_rows = 0;
    int caret_line = -1;
    int caret_row = -1;
    int caret_x = -1;
    QColor base, text, gutter_text;
    std::vector<RowMetrics> rows;
};

// Reads the "key=value" file of the window program; nothing, with the reason
// in *error, when a key is missing or malformed.
std::optional<Metrics> parse_metrics(const std::string& content, std::string* error) {
    std::map<std::string, std::string> values;
    std::stringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    bool ok = true;
    const auto text_of = [&](const std::string& key) -> std::string {
        const auto it = values.find(key);
        if (it == values.end()) {
            if (ok) *error = "the metrics lack \"" + key + "\"";
            ok = false;
            return {};
        }
        return it->second;
    };
    const auto number = [&](const std::string& key) -> double {
        const std::string value = text_of(key);
        char* end = nullptr;
        const double parsed = std::strtod(value.c_str(), &end);
        if (ok && (value.empty() || *end != '\0')) {
            *error = "the metrics hold a malformed \"" + key + "\": " + value;
            ok = false;
        }
        return parsed;
    };
    const auto integer = [&](const std::string& key) { return static_cast<int>(number(key)); };

    static const std::pair<const char*, int Metrics::*> kIntegers[] = {
        {"viewport_width", &Metrics::viewport_width},   {"viewport_height", &Metrics::viewport_height},
        {"row_height", &Metrics::row_height},           {"ascent", &Metrics::ascent},
        {"char_width", &Metrics::char_width},           {"gutter_width", &Metrics::gutter_width},
        {"number_right", &Metrics::number_right},       {"vertical_scroll", &Metrics::vertical_scroll},
        {"horizontal_scroll", &Metrics::horizontal_scroll}, {"caret_line", &Metrics::caret_line},
        {"caret_row", &Metrics::caret_row},             {"caret_x", &Metrics::caret_x},
        {"total_rows", &Metrics::total_rows}};
    static const std::pair<const char*, QColor Metrics::*> kColors[] = {
        {"base", &Metrics::base}, {"text", &Metrics::text}, {"gutter_text", &Metrics::gutter_text}};

    Metrics m;
    m.origin = QPoint(integer("viewport_x"), integer("viewport_y"));
    m.device_pixel_ratio = number("device_pixel_ratio");
    for (const auto& [key, member] : kIntegers) m.*member = integer(key);
    for (const auto& [key, member] : kColors) m.*member = QColor(QString::fromStdString(text_of(key)));
    const int listed = integer("rows");
    for (const auto& [key, value] : values) {
        if (key.rfind("row.", 0) != 0) continue;
        RowMetrics row;
        row.index = std::atoi(key.c_str() + 4);
        int first = 0;
        std::stringstream fields(value);
        fields >> row.line >> row.sub_row >> first >> row.first_x0 >> row.first_x1 >> row.last_x0 >> row.last_x1 >>
            row.end_x;
        if (!fields) {
            *error = "malformed \"" + key + "\": " + value;
            return std::nullopt;
        }
        row.first = first != 0;
        m.rows.push_back(row);
    }
    std::sort(m.rows.begin(), m.rows.end(), [](const RowMetrics& a, const RowMetrics& b) { return a.index < b.index; });
    if (ok && (!m.base.isValid() || !m.text.isValid() || !m.gutter_text.isValid())) {
        *error = "the metrics hold an invalid colour";
        ok = false;
    }
    if (ok && static_cast<int>(m.rows.size()) != listed) {
        *error = "the metrics list " + std::to_string(m.rows.size()) + " rows, not " + std::to_string(listed);
        ok = false;
    }
    if (!ok) return std::nullopt;
    return m;
}

// Everything one run of the suite sets up. Members end in reverse order: the
// window before its server, the folder last.
struct Session {
    ScratchDir dir;
    ChildProcess server;
    ChildProcess window;
    std::string skip;     // why the suite cannot run on this machine
    std::string failure;  // why setting up failed
    Metrics metrics;
    QImage shot;  // the whole root window, RGB32
};

// Starts Xvfb on a display it picks itself; the display name (":N").
std::optional<std::string> start_server(Session& s, const std::string& program) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        s.failure = "pipe2 failed";
        return std::nullopt;
    }
    const std::filesystem::path log = s.dir.path("xvfb.log");
    const bool started = s.server.start({program, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"},
                                        child_environment(""), log, fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + kServerStartTimeout;
    while (started && Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buffer[32];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;  // the server closed its end without a display
        number.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        s.failure = "Xvfb gave no display number:\n" + log_tail(log);
        return std::nullopt;
    }
    return ':' + number.substr(0, number.find('\n'));
}

// Waits for the window program's metrics; false with the reason set when it
// ends first or takes too long.
bool wait_for_metrics(Session& s, const std::filesystem::path& metrics, const std::filesystem::path& log) {
    const auto deadline = Clock::now() + kWindowTimeout;
    while (Clock::now() < deadline) {
        if (std::filesystem::exists(metrics)) return true;
        if (const std::optional<int> code = s.window.poll_exit()) {
            (*code == 77 ? s.skip : s.failure) =
                "the window program ended with code " + std::to_string(*code) + ":\n" + log_tail(log);
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    s.failure = "no metrics from the window program:\n" + log_tail(log);
    return false;
}

bool take_screenshot(Session& s, const std::vector<std::string>& env, const std::filesystem::path& png) {
    const std::filesystem::path log = s.dir.path("screenshot.log");
    std::optional<int> code;
    if (const std::optional<std::string> import = find_on_path("import")) {
        code = run_program({*import, "-window", "root", png.string()}, env, log);
    } else {
        const std::filesystem::path xwd = s.dir.path("shot.xwd");
        code = run_program({*find_on_path("xwd"), "-root", "-silent", "-out", xwd.string()}, env, log);
        if (code == 0) code = run_program({*find_on_path("convert"), xwd.string(), png.string()}, env, log);
    }
    if (code != 0) {
        s.failure = "the screenshot failed:\n" + log_tail(log);
        return false;
    }
    return true;
}

void set_up_session(Session& s, bool long_line = false) {
    const std::optional<std::string> xvfb = find_on_path("Xvfb");
    const bool can_shoot = find_on_path("import") || (find_on_path("xwd") && find_on_path("convert"));
    if (!xvfb || !can_shoot) {
        s.skip = "needs Xvfb and ImageMagick's import (or xwd and convert)";
        return;
    }
    const std::optional<std::string> display = start_server(s, *xvfb);
    if (!display) return;
    const std::vector<std::string> env = child_environment(*display);

    const std::filesystem::path metrics = s.dir.path("metrics.txt");
    const std::filesystem::path log = s.dir.path("window.log");
    if (!s.window.start({ZUN_TEXT_VIEW_WINDOW, "--metrics", metrics.string(), "--text",
                         s.dir.path("numbered.txt").string(), "--timeout-ms", "20000", "--long-line",
                         long_line ? "1" : "0"},
                        env, log)) {
        s.failure = "cannot start " ZUN_TEXT_VIEW_WINDOW;
        return;
    }
    if (!wait_for_metrics(s, metrics, log)) return;
    std::string error;
    const std::optional<Metrics> parsed = parse_metrics(ScratchDir::read(metrics), &error);
    if (!parsed) {
        s.failure = error;
        return;
    }
    s.metrics = *parsed;

    const std::filesystem::path png = s.dir.path("shot.png");
    const bool shot = take_screenshot(s, env, png);
    s.window.stop();
    s.server.stop();
    if (!shot) return;
    const QImage image(QString::fromStdString(png.string()));
    if (image.isNull()) {
        s.failure = "cannot read the screenshot";
        return;
    }
    s.shot = image.convertToFormat(QImage::Format_RGB32);
}

class TextViewScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<Session>();
        set_up_session(*session);
    }
    static void TearDownTestSuite() { session.reset(); }

    void SetUp() override {
        if (!session->skip.empty()) GTEST_SKIP() << session->skip;
        ASSERT_TRUE(session->failure.empty()) << session->failure;
        const Metrics& m = metrics();
        ASSERT_EQ(m.device_pixel_ratio, 1.0);
        ASSERT_GT(m.row_height, m.ascent);
        ASSERT_GT(m.char_width, 0);
        ASSERT_GT(m.gutter_width, 0);
        ASSERT_EQ(m.vertical_scroll, 0);
        ASSERT_EQ(m.horizontal_scroll, 0);
        ASSERT_GE(m.rows.size(), 8u) << "too few rows to check";
        ASSERT_TRUE(session->shot.rect().contains(QRect(m.origin, QSize(m.viewport_width, m.viewport_height))))
            << "the viewport is not on the screen";
    }
    void TearDown() override {
        if (!HasFailure() || !session || session->shot.isNull()) return;
        const std::filesystem::path kept = std::filesystem::temp_directory_path() / kFailureShot;
        if (session->shot.save(QString::fromStdString(kept.string())))
            std::fprintf(stderr, "the screenshot is kept as %s\n", kept.c_str());
    }

    static const Metrics& metrics() { return session->metrics; }

    // The rows worth checking: all listed rows but the caret's line, whose
    // current-line fill and caret change its background.
    static std::vector<RowMetrics> text_rows() {
        std::vector<RowMetrics> rows;
        for (const RowMetrics& row : metrics().rows)
            if (row.line != metrics().caret_line) rows.push_back(row);
        return rows;
    }
    static int row_top(const RowMetrics& row) { return row.index * metrics().row_height; }
    // The row's band clipped to [x0, x1) in viewport x.
    static QRect band(const RowMetrics& row, int x0, int x1) {
        return QRect(x0, row_top(row), x1 - x0, metrics().row_height);
    }

    // The pixel at a viewport point.
    static QColor at(int x, int y) { return session->shot.pixelColor(metrics().origin + QPoint(x, y)); }
    static int distance(const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    }
    // The bounding box of the pixels of `area` (viewport coordinates) that
    // are ink of `ink`.
    static std::optional<QRect> ink_box(const QRect& area, const QColor& ink) {
        const int threshold = std::max(kMinInk, distance(ink, metrics().base) / 2);
        QRect box;
        const QRect clipped = area.intersected(QRect(0, 0, metrics().viewport_width, metrics().viewport_height));
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                if (distance(at(x, y), metrics().base) > threshold) box |= QRect(x, y, 1, 1);
        if (box.isNull()) return std::nullopt;
        return box;
    }
    // How many pixels of `area` are near `color`.
    static int count_near(const QRect& area, const QColor& color, int tolerance) {
        int count = 0;
        const QRect clipped = area.intersected(QRect(0, 0, metrics().viewport_width, metrics().viewport_height));
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                if (distance(at(x, y), color) <= tolerance) ++count;
        return count;
    }
    static int count_off_background(const QRect& area) {
        const QRect clipped = area.intersected(QRect(0, 0, metrics().viewport_width, metrics().viewport_height));
        return clipped.width() * clipped.height() - count_near(clipped, metrics().base, kBackgroundTolerance);
    }
    static std::string describe(const RowMetrics& row) {
        return "row " + std::to_string(row.index) + " (line " + std::to_string(row.line) + ", sub-row " +
               std::to_string(row.sub_row) + ")";
    }

    static std::unique_ptr<Session> session;
};

std::unique_ptr<Session> TextViewScreenshot::session;

// Where no text is, the screen shows the view's background: right of each
// row's last character to the viewport's edge, and in the part of each row
// below the baseline (the text has no descenders).
TEST_F(TextViewScreenshot, BackgroundRightOfEachRowAndBelowItsBaseline) {
    const Metrics& m = metrics();
    for (const RowMetrics& row : text_rows()) {
        SCOPED_TRACE(describe(row));
        EXPECT_EQ(count_off_background(band(row, row.last_x1 + 2, m.viewport_width)), 0);
        const QRect below(m.gutter_width, row_top(row) + m.ascent + 1, m.viewport_width - m.gutter_width,
                          m.row_height - m.ascent - 1);
        EXPECT_EQ(count_off_background(below), 0);
    }
    // So is the text area below the document's last row.
    const int bottom = (m.total_rows - m.vertical_scroll) * m.row_height;
    ASSERT_LT(bottom, m.viewport_height) << "the document fills the viewport";
    EXPECT_EQ(count_off_background(
                  QRect(m.gutter_width, bottom, m.viewport_width - m.gutter_width, m.viewport_height - bottom)),
              0);
}

// Each row's text is drawn in the text colour from its first character's
// cell to its last one's, standing on the baseline at the row's top plus the
// ascent.
TEST_F(TextViewScreenshot, TextPixelsWhereTheLayoutPutsEachRow) {
    const Metrics& m = metrics();
    for (const RowMetrics& row : text_rows()) {
        SCOPED_TRACE(describe(row));
        const int top = row_top(row);
        const int baseline = top + m.ascent;
        const std::optional<QRect> box = ink_box(band(row, m.gutter_width, m.viewport_width), m.text);
        ASSERT_TRUE(box.has_value()) << "no text pixels in the row";
        EXPECT_GE(box->left(), row.first_x0 - 1);
        EXPECT_LT(box->left(), row.first_x1);
        EXPECT_GT(box->right(), row.last_x0);
        EXPECT_LE(box->right(), row.last_x1 + 1);
        EXPECT_GE(box->bottom(), baseline - 2);
        EXPECT_LE(box->bottom(), baseline);
        EXPECT_GT(box->top(), top);
        EXPECT_TRUE(ink_box(QRect(row.first_x0 - 1, top, row.first_x1 - row.first_x0 + 2, m.ascent + 1), m.text))
            << "nothing in the first character's cell";
        EXPECT_TRUE(ink_box(QRect(row.last_x0 - 1, top, row.last_x1 - row.last_x0 + 2, m.ascent + 1), m.text))
            << "nothing in the last character's cell";
        EXPECT_GT(count_near(band(row, row.first_x0, row.last_x1), m.text, 60), 0)
            << "no pixel of the row is in the text colour";
    }
}

// A line's number stands right-aligned at the gutter's number edge on the
// line's first row; wrapped continuation rows have none.
TEST_F(TextViewScreenshot, LineNumbersOnFirstRowsOnly) {
    const Metrics& m = metrics();
    // The border at the gutter's right edge is not a number.
    const int gutter_end = m.gutter_width - 1;
    int continuation_rows = 0;
    for (const RowMetrics& row : text_rows()) {
        SCOPED_TRACE(describe(row));
        const std::optional<QRect> box = ink_box(band(row, 0, gutter_end), m.gutter_text);
        if (!row.first) {
            ++continuation_rows;
            EXPECT_FALSE(box.has_value()) << "a number on a continuation row";
            continue;
        }
        ASSERT_TRUE(box.has_value()) << "no line number";
        const int digits = static_cast<int>(std::to_string(row.line + 1).size());
        EXPECT_LE(box->right(), m.number_right);
        EXPECT_GE(box->right(), m.number_right - 3) << "not right-aligned at the number edge";
        EXPECT_GE(box->left(), m.number_right - digits * m.char_width - 1);
        EXPECT_GE(box->bottom(), row_top(row) + m.ascent - 2);
        EXPECT_LE(box->bottom(), row_top(row) + m.ascent);
        EXPECT_GT(count_near(*box, m.gutter_text, 60), 0) << "no pixel of the number is in the gutter's colour";
    }
    EXPECT_GT(continuation_rows, 0) << "the long words did not wrap";
}

// One ruler line of 50,000 characters, unwrapped, with "WWWW" typed at its
// end: the view scrolls to the caret, and the typed text is drawn right
// before it (glyphs stand at the caret stops however far out the line runs).
class TextViewLongLineScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<Session>();
        set_up_session(*session, /*long_line=*/true);
    }
    static void TearDownTestSuite() { session.reset(); }
    void SetUp() override {
        if (!session->skip.empty()) GTEST_SKIP() << session->skip;
        ASSERT_TRUE(session->failure.empty()) << session->failure;
    }
    static std::unique_ptr<Session> session;
};

std::unique_ptr<Session> TextViewLongLineScreenshot::session;

TEST_F(TextViewLongLineScreenshot, TypedTextShowsAtTheCaretAtTheEndOfTheLine) {
    const Metrics& m = session->metrics;
    ASSERT_GT(m.horizontal_scroll, 0) << "the view did not scroll to the caret";
    ASSERT_EQ(m.caret_row, 0);
    EXPECT_GT(m.caret_x, m.gutter_width);
    EXPECT_LT(m.caret_x, m.viewport_width - 1) << "the caret at the line's end is off the screen";
    const QImage& shot = session->shot;
    const auto dark = [&](int x, int y) {
        const QColor c = shot.pixelColor(m.origin + QPoint(x, y));
        return std::max({std::abs(c.red() - m.base.red()), std::abs(c.green() - m.base.green()),
                         std::abs(c.blue() - m.base.blue())}) > std::max(kMinInk, 40);
    };
    // The four W fill the four cells before the caret; the ruler's dots do
    // not reach the upper half of a cell.
    const int top = 2;
    const int mid = m.ascent / 2;
    for (int cell = 1; cell <= 4; ++cell) {
        const int x0 = m.caret_x - cell * m.char_width;
        int ink = 0;
        for (int x = x0; x < x0 + m.char_width; ++x)
            for (int y = top; y <= mid; ++y) ink += dark(x, y);
        EXPECT_GT(ink, 0) << "no W in cell " << cell << " before the caret";
    }
    int after = 0;
    for (int x = m.caret_x + 2; x < m.viewport_width; ++x)
        for (int y = top; y <= mid; ++y) after += dark(x, y);
    EXPECT_EQ(after, 0) << "text drawn after the caret";
}

}  // namespace
