// PDF files for tests, written object by object: pages of any size with
// text in the standard Helvetica (WinAnsi, so Latin-1 letters work), images,
// link annotations (URI, GoTo to a page, GoTo to a named destination, or any
// action dictionary the test writes itself), named destinations, an outline
// and the document information. Coordinates are in points from the page's
// top-left corner, as the viewer reports them; the builder turns them into
// PDF's bottom-up space. The result is a complete file with a cross-reference
// table that `qpdf --check` accepts.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zun_test {

struct PdfRect {
    double x = 0, y = 0, width = 0, height = 0;  // top-left origin, points
};

class PdfBuilder {
public:
    // Appends a page and gives its 0-based index.
    int add_page(double width = 612, double height = 792) {
        pages_.push_back(Page{width, height, {}, {}, {}});
        return static_cast<int>(pages_.size()) - 1;
    }
    int page_count() const { return static_cast<int>(pages_.size()); }

    // One line of text whose baseline starts at (x, baseline) from the top-left.
    // `latin1` holds WinAnsi bytes (ASCII, or Latin-1 such as "Caf\xE9").
    void add_text(int page, double x, double baseline, double font_size, std::string_view latin1) {
        Page& p = pages_.at(page);
        char head[128];
        std::snprintf(head, sizeof head, "BT /F1 %.2f Tf %.2f %.2f Td ", font_size, x, p.height - baseline);
        p.content += head;
        p.content += literal(latin1);
        p.content += " Tj ET\n";
    }

    // A filled grey rectangle (no text), e.g. to make a page look scanned.
    void add_image(int page, PdfRect where, int pixels_wide = 16, int pixels_high = 16) {
        Page& p = pages_.at(page);
        std::string data;
        for (int y = 0; y < pixels_high; ++y)
            for (int x = 0; x < pixels_wide; ++x)
                data.push_back(static_cast<char>((x * 255 / std::max(1, pixels_wide - 1) + y * 7) & 0xFF));
        const int id = static_cast<int>(p.images.size());
        p.images.push_back(Image{pixels_wide, pixels_high, std::move(data)});
        char cmd[192];
        std::snprintf(cmd, sizeof cmd, "q %.2f 0 0 %.2f %.2f %.2f cm /Im%d Do Q\n", where.width, where.height, where.x,
                      p.height - where.y - where.height, id);
        p.content += cmd;
    }

    // A link annotation whose action opens `uri` (any bytes, written as a literal string).
    void add_uri_link(int page, PdfRect rect, std::string_view uri) {
        add_raw_link(page, rect, "/A << /S /URI /URI " + literal(uri) + " >>");
    }

    // A link to `target_page` with its top-left at `left`, `top` (points from the
    // target's top-left) and the zoom (0 keeps the viewer's).
    void add_goto_link(int page, PdfRect rect, int target_page, double left = 0, double top = 0, double zoom = 0) {
        pages_.at(page).links.push_back(Link{rect, LinkKind::Page, target_page, left, top, zoom, {}});
    }

    // A link whose destination is the named destination `name`.
    void add_named_link(int page, PdfRect rect, std::string_view name) {
        add_raw_link(page, rect, "/Dest " + literal(name));
    }

    // A link with `entries` written into the annotation dictionary as they stand
    // (an /A or /Dest entry), for destinations the helpers above cannot write.
    void add_raw_link(int page, PdfRect rect, std::string entries) {
        pages_.at(page).links.push_back(Link{rect, LinkKind::Raw, -1, 0, 0, 0, std::move(entries)});
    }

    void add_named_destination(std::string name, int page, double left = 0, double top = 0) {
        named_[std::move(name)] = Destination{page, left, top};
    }

    void add_outline_item(std::string latin1_title, int page) { outline_.emplace_back(std::move(latin1_title), page); }

    // A document information entry such as "Title", "Author", "Creator",
    // "CreationDate" (the value is written as a literal string).
    void set_info(std::string key, std::string value) { info_[std::move(key)] = std::move(value); }

    std::string build() const {
        // Object n lives at objects[n - 1]: 1 catalog, 2 page tree, 3 font,
        // 4 information, then per page its page, content, images and links,
        // then the outline and the name tree.
        struct PageIds {
            int page, content, first_image, first_annot;
        };
        std::vector<PageIds> ids;
        int next = 5;
        for (const Page& p : pages_) {
            PageIds id{next, next + 1, next + 2, next + 2 + static_cast<int>(p.images.size())};
            next = id.first_annot + static_cast<int>(p.links.size());
            ids.push_back(id);
        }
        std::vector<std::string> objects(next - 1);
        const auto ref = [](int id) { return std::to_string(id) + " 0 R"; };
        // A page outside the document is written as a bare page number.
        const auto dest = [&](int page, double left, double top, double zoom) {
            char buf[128];
            if (page < 0 || page >= page_count()) {
                std::snprintf(buf, sizeof buf, "[%d /XYZ 0 0 0]", page);
                return std::string(buf);
            }
            std::snprintf(buf, sizeof buf, " /XYZ %.2f %.2f %.3f]", left, pages_[page].height - top, zoom);
            return "[" + ref(ids[page].page) + buf;
        };

        std::string kids;
        for (const PageIds& id : ids) kids += ref(id.page) + " ";
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count()) + " >>";
        objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
        std::string info = "<<";
        for (const auto& [key, value] : info_) info += " /" + key + " " + literal(value);
        objects[3] = info + " >>";

        for (size_t k = 0; k < pages_.size(); ++k) {
            const Page& p = pages_[k];
            const PageIds& id = ids[k];
            std::string xobjects;
            for (size_t i = 0; i < p.images.size(); ++i)
                xobjects += "/Im" + std::to_string(i) + " " + ref(id.first_image + static_cast<int>(i)) + " ";
            std::string annots;
            for (size_t i = 0; i < p.links.size(); ++i) annots += ref(id.first_annot + static_cast<int>(i)) + " ";
            char box[96];
            std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", p.width, p.height);
            objects[id.page - 1] = "<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
                                   " /Resources << /Font << /F1 3 0 R >>" +
                                   (xobjects.empty() ? "" : " /XObject << " + xobjects + ">>") + " >> /Contents " +
                                   ref(id.content) + (annots.empty() ? "" : " /Annots [" + annots + "]") + " >>";
            objects[id.content - 1] = stream("", p.content);
            for (size_t i = 0; i < p.images.size(); ++i) {
                const Image& image = p.images[i];
                objects[id.first_image - 1 + i] =
                    stream("/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                               std::to_string(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                           image.data);
            }
            for (size_t i = 0; i < p.links.size(); ++i) {
                const Link& link = p.links[i];
                char rect[128];
                std::snprintf(rect, sizeof rect, "[%.2f %.2f %.2f %.2f]", link.rect.x,
                              p.height - link.rect.y - link.rect.height, link.rect.x + link.rect.width,
                              p.height - link.rect.y);
                const std::string body = link.kind == LinkKind::Raw
                                             ? link.raw
                                             : "/Dest " + dest(link.target, link.left, link.top, link.zoom);
                objects[id.first_annot - 1 + i] =
                    "<< /Type /Annot /Subtype /Link /Rect " + std::string(rect) + " /Border [0 0 0] " + body + " >>";
            }
        }

        std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
        if (!outline_.empty()) {
            const int root = static_cast<int>(objects.size()) + 1;
            const int first = root + 1;
            const int count = static_cast<int>(outline_.size());
            objects.push_back("<< /Type /Outlines /First " + ref(first) + " /Last " + ref(first + count - 1) +
                              " /Count " + std::to_string(count) + " >>");
            for (int i = 0; i < count; ++i) {
                const auto& [title, page] = outline_[i];
                std::string item =
                    "<< /Title " + literal(title) + " /Parent " + ref(root) + " /Dest " + dest(page, 0, 0, 0);
                if (i > 0) item += " /Prev " + ref(first + i - 1);
                if (i + 1 < count) item += " /Next " + ref(first + i + 1);
                objects.push_back(item + " >>");
            }
            catalog += " /Outlines " + ref(root) + " /PageMode /UseOutlines";
        }
        if (!named_.empty()) {
            std::string names;
            for (const auto& [name, d] : named_) names += literal(name) + " " + dest(d.page, d.left, d.top, 0) + " ";
            objects.push_back("<< /Names [" + names + "] >>");
            catalog += " /Names << /Dests " + ref(static_cast<int>(objects.size())) + " >>";
        }
        objects[0] = catalog + " >>";
        return serialise(objects);
    }

    bool write(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string bytes = build();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }

    // A literal string with ( ) \ escaped and line breaks written as escapes.
    static std::string literal(std::string_view bytes) {
        std::string out = "(";
        out.reserve(bytes.size() + 2);
        for (char c : bytes) {
            if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            if (c == '\r') {
                out += "\\r";
                continue;
            }
            out.push_back(c);
        }
        out.push_back(')');
        return out;
    }

private:
    enum class LinkKind { Page, Raw };
    struct Link {
        PdfRect rect;
        LinkKind kind;
        int target;
        double left, top, zoom;
        std::string raw;
    };
    struct Image {
        int width, height;
        std::string data;
    };
    struct Page {
        double width, height;
        std::string content;
        std::vector<Link> links;
        std::vector<Image> images;
    };
    struct Destination {
        int page;
        double left, top;
    };

    static std::string stream(const std::string& entries, const std::string& data) {
        return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    }

    // Numbers the objects from 1 in order and writes the header, the bodies,
    // the cross-reference table and the trailer.
    static std::string serialise(const std::vector<std::string>& objects) {
        std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        char entry[24];
        for (size_t offset : offsets) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            out += entry;
        }
        out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

    std::vector<Page> pages_;
    std::map<std::string, Destination> named_;  // sorted, as a name tree needs
    std::vector<std::pair<std::string, int>> outline_;
    std::map<std::string, std::string> info_;
};

}  // namespace zun_test
