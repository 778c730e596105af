// The program's entry: the application object, its identity, then the run.
#include <QCoreApplication>

#include "app/shell/application/editor_application.h"
#include "app/shell/entry/startup.h"
#include "app/shell/entry/web_engine_setup.h"

int main(int argc, char** argv) {
    // The web preview plug-ins render with the system web engine, which asks
    // for shared GL contexts and its URL schemes before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    zun_app::entry::prepare_web_engine();
    zun_app::EditorApplication app(argc, argv);
    zun_app::entry::set_application_identity();
    return zun_app::entry::run(app);
}
