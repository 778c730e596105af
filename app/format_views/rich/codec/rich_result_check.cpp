#include "app/format_views/rich/codec/rich_result_check.h"

#include "app/plugin_host/rich_result_text.h"

namespace zun_app {
namespace {

enum class Block { Fits, Null, TooLarge };

Block block_of(const void* data, uint64_t size, uint64_t unit = 1) {
    if (size == 0) return Block::Fits;
    if (data == nullptr) return Block::Null;
    return size > kMaxRichBlockBytes / unit ? Block::TooLarge : Block::Fits;
}

}  // namespace

RichResultCheck check_rich_result(const EditorRichResult& result) {
    RichResultCheck check;
    bool too_large = false;
    bool null = false;
    const auto note = [&](Block block) {
        too_large |= block == Block::TooLarge;
        null |= block == Block::Null;
    };
    // The body is read as every caller reads it.
    const RichResultText body = rich_result_text(result);
    too_large |= body.refusal == RichResultText::Refusal::TooLarge;
    null |= body.refusal == RichResultText::Refusal::Malformed;
    note(block_of(result.metadata, result.metadata_len));
    note(block_of(result.source, result.source_len));
    note(block_of(result.package_path, result.package_path_len));
    note(block_of(result.images, result.image_count, sizeof(EditorRichImage)));
    note(block_of(result.chapters, result.chapter_count, sizeof(EditorRichChapter)));
    // The records themselves are read only once their array is known sound.
    if (!too_large && !null) {
        for (uint64_t i = 0; i < result.image_count; ++i)
            note(block_of(result.images[i].data, result.images[i].size));
    }
    if (too_large) {
        check.refusal = QStringLiteral("document too large");
        return check;
    }
    if (null) {
        check.refusal = QStringLiteral("malformed result: a block without data has a size");
        return check;
    }
    uint64_t previous = 0;
    for (uint64_t i = 0; i < result.chapter_count; ++i) {
        const uint64_t offset = result.chapters[i].offset;
        if (offset < previous || offset > result.text_len) {
            check.chapters_usable = false;
            break;
        }
        previous = offset;
    }
    return check;
}

}  // namespace zun_app
