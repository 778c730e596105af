#include "app/format_views/rich/foreign_rtf_question.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <unistd.h>

#include <cstring>

#include "editor/io/regular_file.h"
#include "richtext/rtf_writer.h"

namespace zun_app {
namespace {

ForeignSaveAnswer ask_with_dialog(QWidget* parent, const QString& file_name) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QCoreApplication::translate("zun_app::ForeignRtfQuestion", "Save"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QCoreApplication::translate("zun_app::ForeignRtfQuestion", "%1 was written by another program. Saving keeps its text, headings, lists, quotations, links "
                   "and PNG pictures; its other formatting is lost.")
                    .arg(file_name));
    QPushButton* save = box.addButton(QCoreApplication::translate("zun_app::ForeignRtfQuestion", "Save"), QMessageBox::AcceptRole);
    QPushButton* save_as = box.addButton(QCoreApplication::translate("zun_app::ForeignRtfQuestion", "Save As…"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save_as);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return ForeignSaveAnswer::Save;
    if (box.clickedButton() == save_as) return ForeignSaveAnswer::SaveAs;
    return ForeignSaveAnswer::Cancel;
}

}  // namespace

bool rtf_written_by_another_program(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".rtf") return false;
    editor::RegularFile file;
    if (!file.open(path, nullptr)) return false;
    QByteArray head(qsizetype(std::strlen(richtext::kRtfHeaderLine)) + 1, '\0');
    const ssize_t got = ::pread(file.fd(), head.data(), size_t(head.size()), 0);
    if (got <= 0) return false;  // an empty file holds nothing to lose
    head.truncate(got);
    // Only RTF text, which may start after white space, is another
    // program's RTF; a file that is no RTF at all was not read as one.
    return head.trimmed().startsWith("{\\rtf") && !richtext::written_by_this_writer(head);
}

ForeignSaveQuestion& foreign_save_question() {
    static ForeignSaveQuestion question = ask_with_dialog;
    return question;
}

}  // namespace zun_app
