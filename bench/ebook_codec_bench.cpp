// Links: ebook_codec_core
// The EPUB plug-in over a generated book of 1,000 chapters (about 28 MB of
// XHTML, a picture in each) and 200 images (about 20 MB), against `unzip -p`
// and `zip -q -X -6 -r` in the same run; the heap peak of reading and
// rewriting; a new book of the same text; and the refusal of a zip bomb.
// Targets: read <= 2 x unzip -p; rewrite with every body replaced <= 1.5 x
// zip of the unpacked files; heap peak <= 4 x the archive; the bomb refused
// in <= 50 ms with RSS growth <= 64 MiB.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "book_text.h"
#include "ebook_codec.h"
#include "richtext/zip_archive.h"

namespace {

QByteArray generated_book(const QString& unpack_dir) {
    std::mt19937 random(7);
    QList<richtext::ZipEntry> entries;
    entries.append(richtext::ZipEntry{"mimetype", "application/epub+zip"});
    entries.append(richtext::ZipEntry{"META-INF/container.xml",
                    "<?xml version=\"1.0\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:"
                    "xmlns:container\"><rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
                    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n"});
    QString manifest, spine;
    for (int i = 0; i < 200; ++i) {
        QByteArray image(100 * 1024, Qt::Uninitialized);
        for (auto& byte : image) byte = char(random());
        entries.append({QStringLiteral("OEBPS/images/img%1.png").arg(i), image});
        manifest += QStringLiteral("<item id=\"i%1\" href=\"images/img%1.png\" media-type=\"image/png\"/>\n").arg(i);
    }
    for (int i = 0; i < 1000; ++i) {
        std::string body = "<h1>Chapter " + std::to_string(i) + "</h1>\n<p><img src=\"../images/img" +
                           std::to_string(i % 200) + ".png\"/></p>\n";
        while (body.size() < 28000) body += "<p>" + bench::book_words(random, 600) + "</p>\r\n";
        const QByteArray file = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/"
                                 "xhtml\"><head><title>c</title></head><body>\n" + body + "</body></html>\n")
                                    .c_str();
        entries.append({QStringLiteral("OEBPS/text/c%1.xhtml").arg(i), file});
        manifest += QStringLiteral("<item id=\"c%1\" href=\"text/c%1.xhtml\" media-type=\"application/xhtml+xml\"/>\n").arg(i);
        spine += QStringLiteral("<itemref idref=\"c%1\"/>\n").arg(i);
    }
    entries.append(richtext::ZipEntry{"OEBPS/content.opf",
                    ("<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
                     "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Bench</dc:title></metadata>\n"
                     "<manifest>\n" + manifest + "</manifest><spine>\n" + spine + "</spine></package>\n")
                        .toUtf8()});
    for (const auto& entry : entries) {
        const QString path = unpack_dir + "/" + entry.name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(entry.data);
    }
    return richtext::zip_write(entries);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString unpack = dir.filePath("unpacked");
    const QByteArray book = generated_book(unpack);
    const QString book_path = dir.filePath("book.epub");
    {
        QFile file(book_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size()) return 1;
    }
    bench::figure("epub_archive_size", double(book.size()) / (1 << 20), "MiB");

    const double unzip_ms = bench::command_ms("unzip -p '" + book_path.toStdString() + "' > /dev/null");
    const double zip_ms = bench::command_ms("cd '" + unpack.toStdString() + "' && zip -q -X -6 -r '" +
                                 dir.filePath("again.zip").toStdString() + "' mimetype META-INF OEBPS");

    EditorRichResult result;
    uint64_t read_peak = 0;
    double read_ms = 0;
    {
        bench::PeakHeap peak;
        const uint64_t before = bench::heap_in_use();
        bench::Stopwatch watch;
        if (ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(book.constData()), book.size(),
                                        &result) != EDITOR_OK)
            return 1;
        read_ms = watch.ms();
        read_peak = peak.stop() - before;
    }
    bench::figure("epub_read", read_ms, "ms");
    bench::figure("unzip_p", unzip_ms, "ms");
    bench::figure("epub_read_vs_unzip", read_ms / unzip_ms, "x (target <= 2)");
    bench::figure("epub_read_heap_peak_vs_archive", double(read_peak) / double(book.size()), "x (target <= 4)");

    // Every body replaced: one paragraph per chapter, marked with its file.
    std::string html;
    std::vector<std::string> titles;
    for (uint64_t i = 0; i < result.chapter_count; ++i) {
        html += "<p>Новый текст главы " + std::to_string(i) + " 🙂</p>";
        titles.emplace_back(result.chapters[i].title);
    }
    std::vector<EditorRichChapterW> chapters;
    for (size_t i = 0; i < titles.size(); ++i) chapters.push_back({int64_t(i), titles[i].c_str()});
    const std::string package_path(result.package_path, result.package_path_len);
    EditorRichDocument doc{};
    doc.html = html.c_str();
    doc.html_size = html.size();
    doc.title = "";
    doc.metadata = result.metadata;
    doc.metadata_size = result.metadata_len;
    doc.epub_original = reinterpret_cast<const unsigned char*>(book.constData());
    doc.epub_original_size = book.size();
    doc.epub_opf_path = package_path.c_str();
    doc.image_scheme = "epub";
    doc.chapters = chapters.data();
    doc.chapter_count = chapters.size();
    doc.target_extension = "epub";
    EditorBuffer out;
    double write_ms = 0;
    uint64_t write_peak = 0;
    {
        bench::PeakHeap peak;
        const uint64_t before = bench::heap_in_use();
        bench::Stopwatch watch;
        if (ebook_codec::epub_rich_write(&doc, &out) != EDITOR_OK) return 1;
        write_ms = watch.ms();
        write_peak = peak.stop() - before;
    }
    bench::figure("epub_rewrite", write_ms, "ms");
    bench::figure("zip_6_r", zip_ms, "ms");
    bench::figure("epub_rewrite_vs_zip", write_ms / zip_ms, "x (target <= 1.5)");
    bench::figure("epub_rewrite_heap_peak_vs_archive", double(write_peak) / double(book.size()), "x (target <= 4)");
    out.free(&out);

    // The same text as a new book.
    doc.epub_original = nullptr;
    doc.epub_original_size = 0;
    doc.epub_opf_path = "";
    {
        bench::Stopwatch watch;
        if (ebook_codec::epub_rich_write(&doc, &out) != EDITOR_OK) return 1;
        bench::figure("epub_new_book_1000_chapters", watch.ms(), "ms");
    }
    out.free(&out);
    result.free_result(&result);

    // A bomb: one entry declaring 2 GiB.
    QByteArray bomb = richtext::zip_write({{"META-INF/container.xml", "x"}, {"big.bin", QByteArray(4096, 0)}});
    const qsizetype end = bomb.lastIndexOf(QByteArray("PK\x05\x06", 4));
    uint32_t central = 0;
    std::memcpy(&central, bomb.constData() + end + 16, 4);
    for (qsizetype at = central; at + 46 <= end; ) {
        uint16_t name = 0, extra = 0, comment = 0;
        uint32_t local = 0, size = 0x80000000u;
        std::memcpy(&name, bomb.constData() + at + 28, 2);
        std::memcpy(&extra, bomb.constData() + at + 30, 2);
        std::memcpy(&comment, bomb.constData() + at + 32, 2);
        std::memcpy(&local, bomb.constData() + at + 42, 4);
        std::memcpy(bomb.data() + at + 24, &size, 4);
        std::memcpy(bomb.data() + local + 22, &size, 4);
        at += 46 + name + extra + comment;
    }
    const double rss_before = bench::anon_mib();
    bench::Stopwatch watch;
    const int code = ebook_codec::epub_rich_read(reinterpret_cast<const unsigned char*>(bomb.constData()), bomb.size(),
                                                 &result);
    bench::figure("epub_bomb_refused", watch.ms(), "ms (target <= 50)");
    bench::figure("epub_bomb_rss_growth", bench::anon_mib() - rss_before, "MiB (target <= 64)");
    return code == EDITOR_ERR_INVALID ? 0 : 1;
}
