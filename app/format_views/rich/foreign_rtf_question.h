// The question the rich tab asks once before its first save over an RTF
// file that another program wrote: this writer keeps the text, headings,
// lists, quotations, links and PNG pictures, and the file's other
// formatting would be lost.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

namespace zun_app {

enum class ForeignSaveAnswer { Save, SaveAs, Cancel };

// True when `path` is an RTF file on disk (a ".rtf" name, text beginning
// "{\rtf") whose first line is not the one this program's RTF writer
// begins with. A file that cannot be read is not asked about: the save then
// reports what is wrong with it.
bool rtf_written_by_another_program(const std::filesystem::path& path);

// The question as shown, Save As the default; tests replace it.
using ForeignSaveQuestion = std::function<ForeignSaveAnswer(QWidget* parent, const QString& file_name)>;
ForeignSaveQuestion& foreign_save_question();

}  // namespace zun_app
