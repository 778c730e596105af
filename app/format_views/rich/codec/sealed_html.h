// HTML from outside a document (a plug-in's chapters, a paste) parsed where
// it cannot reach the file system, its pictures checked against the
// document it is going into before that document ever lays it out.
//
// The HTML is parsed into a private document whose resource loader answers
// from the target's own pictures only, so style sheets (<link>, @import) and
// background pictures a page names are never read from disk. Every picture
// name the target does not hold then becomes the placeholder: a data: URL
// picture (up to 16 MiB) is decoded and added to the target instead.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace zun_app {

// Set (true) on a document whose resource loader never reads the file system
// and answers unknown pictures with the placeholder (the paper sheet's):
// HTML may be parsed straight into such a document and sealed there.
inline constexpr char kGuardedLoaderProperty[] = "zun.guardedLoader";

class SealedHtml {
public:
    // Parses for `target`, which must outlive this object.
    explicit SealedHtml(QTextDocument& target);
    SealedHtml(const SealedHtml&) = delete;
    SealedHtml& operator=(const SealedHtml&) = delete;

    // Replaces the parsed content with `html`, sealed.
    void parse(const QString& html);

    const QTextDocument& document() const { return scratch_; }
    QTextDocumentFragment fragment() const { return QTextDocumentFragment(&scratch_); }
    // The heading level of the first block, 0 for none.
    int first_heading_level() const;

    // Puts the parsed document into the target, which must be empty: its
    // blocks, the root frame's format and the title, as setHtml would have
    // left them (the target's image resources stay).
    void fill_empty_target();

    // Whether `target` carries kGuardedLoaderProperty.
    static bool parses_in_place(const QTextDocument& target);
    // setHtml on `target` itself, which must parse in place, and its
    // pictures sealed before anything lays them out (the caller keeps its
    // layout resting): one copy of a long body fewer than parse() and
    // fill_empty_target().
    static void parse_into(QTextDocument& target, const QString& html);

private:
    class ScratchDocument : public QTextDocument {
    public:
        explicit ScratchDocument(QTextDocument& target) : target_(target) {}

    protected:
        QVariant loadResource(int type, const QUrl& name) override;

    private:
        QTextDocument& target_;
    };

    QTextDocument& target_;
    ScratchDocument scratch_;
};

}  // namespace zun_app
