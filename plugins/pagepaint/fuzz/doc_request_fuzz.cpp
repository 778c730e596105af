// Feeds the input as a request path to the path resolver and to the
// document scheme's answer, over a real folder that holds files, a folder, a
// link inside, a link and a folder link leading out, and a FIFO, beside a
// secret file outside it. Whatever either serves must be a regular file
// inside the folder; the entry is answered from memory only for its name.
//
// Input: byte 0 picks the method (GET mostly), the rest is the path.
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "doc_path.h"
#include "doc_request.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path root;
    fs::path folder;
    WebDocument doc;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "zun-doc-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = fs::canonical(pattern);
        folder = root / "site";
        for (const char* name : {"page.html", "img/pic.png", "a b.txt", "Привет.txt", "console.txt", "com10",
                                 "CON.txt", "nul", "sub/deeper/x.css", "\xff.bin"}) {
            fs::create_directories((folder / name).parent_path());
            std::ofstream(folder / name) << "x";
        }
        std::ofstream(root / "secret.txt") << "secret";
        fs::create_symlink(root / "secret.txt", folder / "escape");
        fs::create_symlink("img/pic.png", folder / "inner");
        fs::create_directory_symlink(root, folder / "up");
        ::mkfifo((folder / "pipe").c_str(), 0600);
        doc.html = "<p>entry</p>";
        doc.folder = QFile::decodeName(folder.c_str());
        doc.entry = QStringLiteral("Отчёт 1.html");
        doc.csp = "default-src 'none'";
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void check_inside(const fs::path& served) const {
        if (!pagepaint::is_within(folder, served) || !fs::is_regular_file(served)) {
            std::fprintf(stderr, "served outside the folder: %s\n", served.c_str());
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    if (size == 0) return 0;
    const QByteArray method = data[0] < 0xF0 ? QByteArray("GET") : QByteArray("POST");
    const std::string_view path(reinterpret_cast<const char*>(data + 1), size - 1);

    if (const auto resolved = pagepaint::resolve_doc_path(fixture.folder, path)) fixture.check_inside(*resolved);

    const pagepaint::DocResponse response =
        pagepaint::serve_doc_request(fixture.doc, method, QString::fromUtf8(path.data(), qsizetype(path.size())));
    if (response.status == 200 && response.file_path.isEmpty() && response.body != fixture.doc.html) std::abort();
    if (!response.file_path.isEmpty()) fixture.check_inside(fs::path(response.file_path.toStdString()));
    if (response.status != 200 && (!response.file_path.isEmpty() || !response.body.isEmpty())) std::abort();
    if (method != "GET" && response.status != 405) std::abort();
    return 0;
}
