// The program's entry: the application object, its identity, then the run.
#include "app/shell/application/editor_application.h"
#include "app/shell/entry/startup.h"

int main(int argc, char** argv) {
    zun_app::EditorApplication app(argc, argv);
    zun_app::entry::set_application_identity();
    return zun_app::entry::run(app);
}
