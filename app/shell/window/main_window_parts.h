// A main window with the headers of all its parts, for code that reaches the
// parts through the window's accessors (the program's entry, tests and
// benchmarks).
#pragma once

#include "app/projects/vcs/source_control_binding.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/recovery/unsaved_policy.h"
#include "app/sessions/roads/close_road.h"
#include "app/sessions/roads/open_road.h"
#include "app/sessions/roads/open_ways.h"
#include "app/sessions/roads/quarantine_notices.h"
#include "app/sessions/roads/save_road.h"
#include "app/sessions/session/session_recorder.h"
#include "app/sessions/session/session_restorer.h"
#include "app/shell/lsp/lsp_binding.h"
#include "app/shell/menus/appearance_menu.h"
#include "app/shell/menus/encoding_menus.h"
#include "app/shell/menus/recent_menus.h"
#include "app/shell/menus/window_menus.h"
#include "app/shell/plugins/plugins_binding.h"
#include "app/plugin_host/process_plugins.h"
#include "app/shell/projects/window_projects.h"
#include "app/shell/side_panel/side_panel.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/window_source_control.h"
#include "app/shell/window/window_status.h"
#include "app/shell/window/window_tabs.h"
#include "app/shell/window/window_updates.h"
