// The About box and the two legal documents installed beside the program.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QDialog;
class QUrl;
class QWidget;

namespace zun_app {

class AboutBox {
    Q_DECLARE_TR_FUNCTIONS(zun_app::AboutBox)

public:
    // Hands a file to the desktop's viewer; false when none took it.
    using OpenOutside = std::function<bool(const QUrl&)>;

    // Shows the box over `parent` until it closes, then opens what was asked.
    static void show(QWidget* parent);

    // The Resources folder beside the program's folder, where the legal
    // documents are installed.
    static QString resources_folder();
    // The box's paragraph on Qt's licence, naming `folder` as the place of
    // the documents.
    static QString licence_note(const QString& qt_version, const QString& sources, const QString& folder);
    // Opens the document at `path` with the desktop's viewer or, when there
    // is none, as plain text in a read-only window of its own over `parent`,
    // which it gives (null when the viewer took it or the file is missing;
    // the user is told of the latter).
    static QDialog* open_document(QWidget* parent, const QString& path, const OpenOutside& open_outside);
};

}  // namespace zun_app
