#include "app/format_views/rich/codec/plugin_rich_codec.h"

#include <QTextDocument>

#include <climits>
#include <cstring>
#include <utility>

#include "app/format_views/rich/codec/gui_plugin_call.h"
#include "app/format_views/rich/codec/rich_result_check.h"
#include "app/save_pipeline/rich_document_serializer.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {
namespace {

const unsigned char* bytes_of(const QByteArray& bytes) {
    // Never null: an empty array points at an empty string.
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

const unsigned char* bytes_or_null(const QByteArray& bytes) {
    return bytes.isEmpty() ? nullptr : bytes_of(bytes);
}

void fill(RichDocumentBuilder& builder) {
    builder.begin();
    builder.assemble_batch(INT_MAX);
    builder.finish();
}

}  // namespace

PluginRichCodec::PluginRichCodec(const editor::LoadedPlugin* plugin, QString extension)
    : plugin_(plugin), extension_(std::move(extension)) {
    const EditorPluginInfo* info = plugin_ != nullptr ? plugin_->info : nullptr;
    if (info == nullptr) return;
    rich_features_ = info->rich_features;
    paragraph_styles_ = info->paragraph_styles;
    if (info->format_key != nullptr) image_scheme_ = QString::fromUtf8(info->format_key);
}

uint32_t PluginRichCodec::features() const {
    if (rich_features_ == 0) return richtext::kFeatureUnderline | richtext::kFeatureAlignment | richtext::kFeatureLists;
    uint32_t mask = 0;
    if (rich_features_ & EDITOR_RICH_FEATURE_UNDERLINE) mask |= richtext::kFeatureUnderline;
    if (rich_features_ & EDITOR_RICH_FEATURE_ALIGNMENT) mask |= richtext::kFeatureAlignment;
    if (rich_features_ & EDITOR_RICH_FEATURE_LISTS) mask |= richtext::kFeatureLists;
    return mask;
}

uint32_t PluginRichCodec::paragraph_styles() const {
    uint32_t mask = 0;
    if (paragraph_styles_ & EDITOR_PARAGRAPH_STYLE_QUOTE) mask |= richtext::kParagraphQuote;
    if (paragraph_styles_ & EDITOR_PARAGRAPH_STYLE_CODE) mask |= richtext::kParagraphCode;
    return mask;
}

QByteArray PluginRichCodec::plugin_id() const {
    if (plugin_ == nullptr) return {};
    const std::string_view id = editor::plugin_id(*plugin_);
    return QByteArray(id.data(), static_cast<qsizetype>(id.size()));
}

const EditorPluginInfo* PluginRichCodec::reader() const {
    const EditorPluginInfo* info = plugin_ != nullptr ? plugin_->info : nullptr;
    if (info == nullptr || info->rich_read == nullptr || (info->capabilities & EDITOR_CAP_RICH_READER) == 0)
        return nullptr;
    return info;
}

bool PluginRichCodec::has_recovery() const {
    const EditorPluginInfo* info = plugin_ != nullptr ? plugin_->info : nullptr;
    return info != nullptr && info->rich_read != nullptr && info->recovery_diff != nullptr &&
           info->recovery_apply != nullptr;
}

std::unique_ptr<RichDocumentBuilder> PluginRichCodec::take_result(EditorRichResult& result,
                                                                 QTextDocument& document) const {
    // The copy is made before the plug-in's memory goes, and the document is
    // only touched after that.
    auto builder = std::make_unique<RichDocumentBuilder>(result, document);
    if (result.free_result != nullptr) result.free_result(&result);
    if (!builder->refusal().isEmpty()) {
        last_error_ = builder->refusal();
        return nullptr;
    }
    return builder;
}

bool PluginRichCodec::read(const QByteArray& bytes, QTextDocument& document) const {
    std::unique_ptr<RichDocumentBuilder> builder = begin_read(bytes, document);
    if (builder == nullptr) return false;
    fill(*builder);
    return true;
}

std::unique_ptr<RichDocumentBuilder> PluginRichCodec::begin_read(const QByteArray& bytes,
                                                                QTextDocument& document) const {
    last_error_.clear();
    const EditorPluginInfo* info = reader();
    if (info == nullptr) {
        last_error_ = QStringLiteral("the plug-in has no rich reader");
        return nullptr;
    }
    EditorRichResult result;
    std::memset(&result, 0, sizeof result);
    int code = EDITOR_ERR_FAILED;
    {
        GuiPluginCall call(*plugin_);
        if (call) code = info->rich_read(bytes_of(bytes), static_cast<size_t>(bytes.size()), &result);
    }
    // After a failure the plug-in has released its own allocations.
    if (code != EDITOR_OK) {
        last_error_ = QStringLiteral("the plug-in could not read the document (code %1)").arg(code);
        return nullptr;
    }
    return take_result(result, document);
}

std::optional<QByteArray> PluginRichCodec::recovery_diff(const QByteArray& base, const QTextDocument& document) const {
    if (!has_recovery()) return std::nullopt;
    const EditorPluginInfo* info = plugin_->info;
    RichDocumentSerializer serializer(document, extension_.toStdString());
    EditorBuffer buffer;
    std::memset(&buffer, 0, sizeof buffer);
    int code = EDITOR_ERR_FAILED;
    {
        GuiPluginCall call(*plugin_);
        if (call)
            code = info->recovery_diff(bytes_or_null(base), static_cast<size_t>(base.size()), &serializer.doc(),
                                       &buffer);
    }
    std::optional<QByteArray> patch;
    if (code == EDITOR_OK && buffer.data != nullptr && buffer.size > 0) {
        if (buffer.size <= kMaxRichBlockBytes)
            patch = QByteArray(reinterpret_cast<const char*>(buffer.data), static_cast<qsizetype>(buffer.size));
        else
            qWarning("PluginRichCodec: refused a recovery patch of %llu bytes",
                     static_cast<unsigned long long>(buffer.size));
    }
    // The buffer is released on every outcome.
    if (buffer.free != nullptr) buffer.free(&buffer);
    return patch;
}

PluginRichCodec::RecoveryApply PluginRichCodec::recovery_apply(const QByteArray& base, const QByteArray& patch,
                                                               QTextDocument& document, size_t* failing_hunk) const {
    if (failing_hunk != nullptr) *failing_hunk = 0;
    if (!has_recovery() || patch.isEmpty()) return RecoveryApply::Failed;
    const EditorPluginInfo* info = plugin_->info;
    EditorRichResult result;
    std::memset(&result, 0, sizeof result);
    size_t hunk = 0;
    int code = EDITOR_ERR_FAILED;
    {
        GuiPluginCall call(*plugin_);
        if (call)
            code = info->recovery_apply(bytes_or_null(base), static_cast<size_t>(base.size()), bytes_of(patch),
                                        static_cast<size_t>(patch.size()), &result, &hunk);
    }
    if (code == EDITOR_OK) {
        std::unique_ptr<RichDocumentBuilder> builder = take_result(result, document);
        if (builder == nullptr) return RecoveryApply::Failed;
        fill(*builder);
        return RecoveryApply::Applied;
    }
    if (code == EDITOR_ERR_PATCH_MISMATCH) {
        if (failing_hunk != nullptr) *failing_hunk = hunk;
        return RecoveryApply::Mismatch;
    }
    return RecoveryApply::Failed;
}

}  // namespace zun_app
