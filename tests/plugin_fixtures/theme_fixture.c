/* A theme plug-in: a descriptor with the theme capability and a theme
 * document, named and described with texts of the plug-in catalogue.
 *
 *   THEME_BROKEN   the theme document is not JSON
 *   THEME_ID       the descriptor's id (default "org.zun.test.theme")
 */
#include <stddef.h>

#include "editor_plugin_api.h"

#ifndef THEME_ID
#define THEME_ID "org.zun.test.theme"
#endif

#define COLOURS                                                                                          \
    "\"bg\":\"#f4ecd8\",\"chrome\":\"#eadfc4\",\"chrome2\":\"#e2d5b6\",\"panel\":\"#efe5cc\","           \
    "\"elevated\":\"#fbf5e6\",\"overlay\":\"#fffaf0\",\"border\":\"#d6c7a1\",\"borderStrong\":\"#bfae84\"," \
    "\"text\":\"#3b3222\",\"textDim\":\"#6b5d44\",\"textFaint\":\"#978866\",\"accent\":\"#a0522d\","      \
    "\"accentText\":\"#ffffff\",\"accentDim\":\"#e8cbb0\",\"gutter\":\"#efe5cc\","                        \
    "\"activeLine\":\"#ece2c8\",\"sel\":\"#e3d2a8\",\"match\":\"#f0d890\",\"matchActive\":\"#e8c060\","    \
    "\"add\":\"#4f7a28\",\"addBg\":\"#dfe9c8\",\"del\":\"#a33b2b\",\"delBg\":\"#f1d3cb\","                \
    "\"warn\":\"#b07d12\",\"scroll\":\"#cdbb92\""

#ifdef THEME_BROKEN
static const char kThemeJson[] = "{\"id\": \"fixture-broken\", \"schemes\": [";
#else
static const char kThemeJson[] =
    "{\"id\":\"fixture-paper\",\"name\":\"Paper Fixture\",\"base\":\"slate\","
    "\"schemes\":[{\"id\":\"light\",\"kind\":\"light\"," COLOURS "}]}";
#endif

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = THEME_ID,
    .name = "Paper · Gradients",
    .version = "2.1.0",
    .description = "Warm paper colour theme, light and dark.",
    .capabilities = EDITOR_CAP_THEME,
    .theme_json = kThemeJson,
};

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
