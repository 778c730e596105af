/* One descriptor fixture, built as several plug-in files that differ in the
 * compile definitions below. Every file exports editor_plugin_register only.
 *
 *   FIXTURE_NO_ENTRY          export no editor_plugin_register at all
 *   FIXTURE_NULL_DESCRIPTOR   editor_plugin_register returns null
 *   FIXTURE_API_VERSION       the descriptor's api_version (default 19)
 *   FIXTURE_ID                the id string; FIXTURE_NULL_ID for none
 *   FIXTURE_INIT_RESULT       add an initialize that logs "initialize ran"
 *                             through the host and returns this value
 *   FIXTURE_LOG_SHUTDOWN      add a shutdown that logs "shutdown" through the
 *                             host kept from initialize
 */
#include <stddef.h>

#include "editor_plugin_api.h"

#ifndef FIXTURE_API_VERSION
#define FIXTURE_API_VERSION EDITOR_PLUGIN_API_VERSION
#endif

#if defined(FIXTURE_NULL_ID)
#define FIXTURE_ID_VALUE NULL
#elif defined(FIXTURE_ID)
#define FIXTURE_ID_VALUE FIXTURE_ID
#else
#define FIXTURE_ID_VALUE "org.zun.test.fixture"
#endif

#if defined(FIXTURE_INIT_RESULT) || defined(FIXTURE_LOG_SHUTDOWN)
static const EditorHost* g_host;

static int fixture_initialize(const EditorHost* host) {
    g_host = host;
#ifdef FIXTURE_INIT_RESULT
    host->log(EDITOR_LOG_INFO, FIXTURE_ID_VALUE, "initialize ran");
    return FIXTURE_INIT_RESULT;
#else
    return EDITOR_OK;
#endif
}
#endif

#ifdef FIXTURE_LOG_SHUTDOWN
static void fixture_shutdown(void) {
    if (g_host != NULL) g_host->log(EDITOR_LOG_INFO, FIXTURE_ID_VALUE, "shutdown");
}
#endif

static const EditorPluginInfo kInfo = {
    .api_version = FIXTURE_API_VERSION,
    .id = FIXTURE_ID_VALUE,
    .name = "Fixture",
    .version = "1.0.0",
#if defined(FIXTURE_INIT_RESULT) || defined(FIXTURE_LOG_SHUTDOWN)
    .initialize = fixture_initialize,
#endif
#ifdef FIXTURE_LOG_SHUTDOWN
    .shutdown = fixture_shutdown,
#endif
};

#ifdef FIXTURE_NO_ENTRY
EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register_misspelt(void) {
    return &kInfo;
}
#else
EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
#ifdef FIXTURE_NULL_DESCRIPTOR
    (void)&kInfo;
    return NULL;
#else
    return &kInfo;
#endif
}
#endif
