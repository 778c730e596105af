#include "app/sessions/host/tab_host.h"

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/tab/document_tab.h"
#include "app/sessions/host/window_paths.h"

namespace zun_app {

TabHost::~TabHost() = default;

DocumentTab* TabHost::tab_at(int index) const { return qobject_cast<DocumentTab*>(page_at(index)); }

DocumentTab* TabHost::current_tab() const { return qobject_cast<DocumentTab*>(current_page()); }

EditorWidget* TabHost::current_editor() const { return qobject_cast<EditorWidget*>(current_page()); }

QString TabHost::display_name(const DocumentTab* tab) const {
    if (tab == nullptr) return tr("[Untitled]");
    if (tab->path_empty()) return tab->title.isEmpty() ? tr("[Untitled]") : tab->title;
    return text_path(tab->current_path().filename());
}

}  // namespace zun_app
