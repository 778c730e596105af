// The program's entry: the self-test's profile when one is asked for, the
// application object, its identity, then the run.
#include <QCoreApplication>
#include <QImageReader>

#include <optional>

#include "app/shell/application/editor_application.h"
#include "app/shell/entry/startup.h"
#include "app/shell/entry/web_engine_setup.h"

int main(int argc, char** argv) {
    // A self-test's throw-away profile is in force before anything opens the
    // display or reads a setting.
    if (const std::optional<int> refused = zun_app::entry::prepare_self_test(argc, argv)) return *refused;
    // The web preview plug-ins render with the system web engine, which asks
    // for shared GL contexts and its URL schemes before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    zun_app::entry::prepare_web_engine();
    // Qt refuses pictures over 128 MB, which is less than a 48-megapixel
    // photo decoded whole; the image plug-in keeps its answers within its
    // budget, so the limit is set once here, for the whole process.
    QImageReader::setAllocationLimit(1024);
    zun_app::EditorApplication app(argc, argv);
    zun_app::entry::set_application_identity();
    return zun_app::entry::run(app);
}
