#include "app/editor_tab/lsp/lsp_manager.h"

#include <QFileInfo>
#include <QMetaObject>

#include "editor/plugins/loaded_plugin.h"
#include "editor/plugins/plugin_manager.h"

namespace zun_app {

namespace {

constexpr const char* kLanguageId = "cpp";

QString suffix_of(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

}  // namespace

LspManager::LspManager(QObject* parent) : QObject(parent) {}

LspManager::~LspManager() {
    stop();
    sessions_.clear();
}

void LspManager::start(editor::PluginManager& plugins, const QString& command, const QString& compile_commands_dir,
                       const QString& root) {
    start_with(plugins.find_lsp(), command, compile_commands_dir, root);
}

void LspManager::start_with(const editor::LoadedPlugin* plugin, const QString& command,
                            const QString& compile_commands_dir, const QString& root) {
    if (plugin == nullptr || server_ != nullptr || plugin->info == nullptr || plugin->info->lsp_start == nullptr) return;
    descriptor_ = plugin->info;
    const QByteArray command_utf8 = command.toUtf8();
    const QByteArray dir_utf8 = compile_commands_dir.toUtf8();
    const QByteArray root_utf8 = root.toUtf8();
    // QByteArray::constData never gives null, so no field is null.
    const EditorLspConfig config{command_utf8.constData(), dir_utf8.constData(), root_utf8.constData()};
    sessions_.push_back(std::make_unique<Session>(Session{this, true}));
    Session* session = sessions_.back().get();
    server_ = descriptor_->lsp_start(&config, &LspManager::sink_trampoline, session);
    if (server_ == nullptr) sessions_.pop_back();
}

void LspManager::stop() {
    if (server_ != nullptr) {
        // Dead first: whatever the plug-in reports while it stops is dropped.
        sessions_.back()->alive = false;
        if (descriptor_ != nullptr && descriptor_->lsp_stop != nullptr) descriptor_->lsp_stop(server_);
    }
    descriptor_ = nullptr;
    server_ = nullptr;
    open_documents_.clear();
}

bool LspManager::handles(const QString& path) const {
    if (server_ == nullptr || descriptor_ == nullptr || descriptor_->lsp_handles_ext == nullptr) return false;
    const QByteArray suffix = suffix_of(path).toUtf8();
    return descriptor_->lsp_handles_ext(server_, suffix.constData()) != 0;
}

void LspManager::send_open(const QString& path, const QString& text) {
    open_documents_.insert(path);
    const QByteArray path_utf8 = path.toUtf8();
    const QByteArray text_utf8 = text.toUtf8();
    descriptor_->lsp_did_open(server_, path_utf8.constData(), kLanguageId, text_utf8.constData(),
                              static_cast<size_t>(text_utf8.size()));
}

void LspManager::document_opened(const QString& path, const QString& text) {
    if (!handles(path) || descriptor_->lsp_did_open == nullptr) return;
    // An open for a path already announced is a change of its text.
    if (open_documents_.contains(path) && descriptor_->lsp_did_change != nullptr) {
        document_changed(path, text);
        return;
    }
    send_open(path, text);
}

void LspManager::document_changed(const QString& path, const QString& text) {
    if (!handles(path) || descriptor_->lsp_did_change == nullptr) return;
    if (!open_documents_.contains(path)) {
        if (descriptor_->lsp_did_open != nullptr) send_open(path, text);
        return;
    }
    const QByteArray path_utf8 = path.toUtf8();
    const QByteArray text_utf8 = text.toUtf8();
    descriptor_->lsp_did_change(server_, path_utf8.constData(), text_utf8.constData(),
                                static_cast<size_t>(text_utf8.size()));
}

void LspManager::document_closed(const QString& path) {
    const bool was_open = open_documents_.remove(path);
    if (!was_open || !handles(path) || descriptor_->lsp_did_close == nullptr) return;
    const QByteArray path_utf8 = path.toUtf8();
    descriptor_->lsp_did_close(server_, path_utf8.constData());
}

void LspManager::sink_trampoline(void* user, const char* path, const EditorDiagnostic* items, size_t count) {
    auto* session = static_cast<Session*>(user);
    if (session == nullptr) return;
    QString file = path == nullptr ? QString() : QString::fromUtf8(path);
    std::vector<EditorDiagnostic> copy;
    if (count > 0 && items != nullptr) copy.assign(items, items + count);
    LspManager* owner = session->owner;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(owner->posted_mutex_);
        first = owner->posted_.empty();
        owner->posted_.push_back(Posted{session, std::move(file), std::move(copy)});
    }
    // One queued call drains the whole mailbox, so only the report that
    // finds it empty asks for one. Always queued, also on the GUI thread;
    // dropped with the owner.
    if (first) QMetaObject::invokeMethod(owner, "deliver_posted", Qt::QueuedConnection);
}

void LspManager::deliver_posted() {
    std::vector<Posted> posted;
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        posted.swap(posted_);
    }
    for (const Posted& report : posted) {
        if (report.session->alive) emit diagnosticsReady(report.path, report.diags);
    }
}

}  // namespace zun_app
