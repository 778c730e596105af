/* Descriptors for the capability finders, built twice:
 *   CATALOG_A  every role, with the lists the finders search
 *   CATALOG_B  a second claimant for some keys, and an image reader bit
 *              without the image_read entry
 * The entries are never called by the finder tests. */
#include <stddef.h>

#include "editor_plugin_api.h"

static int catalog_read(const unsigned char* utf8, size_t len, EditorBuffer* out) {
    (void)utf8;
    (void)len;
    (void)out;
    return EDITOR_ERR_FAILED;
}

#if defined(CATALOG_A)
static int catalog_image_read(const unsigned char* data, size_t len, const EditorImageRequest* request,
                              EditorImageResult* out) {
    (void)data;
    (void)len;
    (void)request;
    (void)out;
    return EDITOR_ERR_FAILED;
}

static const char* const kSupported[] = {"csv", "md", "Tsv", "caf\xC3\xA9", NULL};
static const char* const kRich[] = {"rtf", NULL};
static const char* const kImages[] = {"png", NULL};
static const char* const kLanguages[] = {"python", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.catalog_a",
    .name = "Catalog A",
    .capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_FORMAT_WRITER | EDITOR_CAP_SYNTAX |
                    EDITOR_CAP_RICH_READER | EDITOR_CAP_RICH_WRITER | EDITOR_CAP_IMAGE_READER | EDITOR_CAP_VCS |
                    EDITOR_CAP_LSP | EDITOR_CAP_PROJECT_CONFIG,
    .supported_extensions = kSupported,
    .read = catalog_read,
    .syntax_languages = kLanguages,
    .rich_extensions = kRich,
    .image_extensions = kImages,
    .image_read = catalog_image_read,
};
#elif defined(CATALOG_B)
static const char* const kSupported[] = {"csv", "epub", NULL};
static const char* const kImages[] = {"gif", NULL};

static const EditorPluginInfo kInfo = {
    .api_version = EDITOR_PLUGIN_API_VERSION,
    .id = "org.zun.test.catalog_b",
    .name = "Catalog B",
    .capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_RICH_READER | EDITOR_CAP_IMAGE_READER | EDITOR_CAP_VCS,
    .supported_extensions = kSupported,
    .read = catalog_read,
    .image_extensions = kImages,
};
#else
#error "define CATALOG_A or CATALOG_B"
#endif

EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) {
    return &kInfo;
}
