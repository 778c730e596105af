// The image reader fixture plug-in (tests/plugin_fixtures/
// image_reader_fixture.cpp) loaded once per test program, its counters, the
// files that make it answer one of its cases, and ImageMagick as the oracle
// of what a picture file holds. The program must be given
// ZUN_FIXTURE_IMAGE_READER_PLUGIN.
#pragma once

#include <dlfcn.h>

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace zun_test {

class ImageReaderFixture {
public:
    static ImageReaderFixture& instance() {
        static auto* fixture = new ImageReaderFixture;
        return *fixture;
    }

    const editor::LoadedPlugin* plugin() const { return plugin_; }
    int reads() const { return call<int>("fixture_image_reads"); }
    int releases() const { return call<int>("fixture_image_releases"); }
    uint64_t last_size() const { return call<uint64_t>("fixture_image_last_size"); }
    bool last_data_null() const { return call<int>("fixture_image_last_data_null") != 0; }
    uint64_t last_max_pixels() const { return call<uint64_t>("fixture_image_last_max_pixels"); }

private:
    ImageReaderFixture() {
        std::filesystem::create_directory(dir_.path("plugins"));
        plugin_ = manager_.load_one(stage_plugin(dir_.path("plugins"), ZUN_FIXTURE_IMAGE_READER_PLUGIN));
    }
    template <typename R>
    R call(const char* name) const {
        if (plugin_ == nullptr) return R{};
        auto* function = reinterpret_cast<R (*)()>(::dlsym(plugin_->handle, name));
        return function != nullptr ? function() : R{};
    }

    ScratchDir dir_;
    editor::PluginManager manager_;
    const editor::LoadedPlugin* plugin_ = nullptr;
};

// The bytes that make the fixture answer `name`, with `picture` after them
// for the cases that decode one.
inline std::string image_case(const std::string& name, const QByteArray& picture = {}) {
    return "ZUNIMG " + name + "\n" + picture.toStdString();
}

// ImageMagick's convert or identify; empty when it is not installed.
inline QString magick_tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// The standard output of `tool` run with `arguments`; none when it fails.
inline std::optional<QByteArray> run_tool(const QString& tool, const QStringList& arguments) {
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

inline QString local_path(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The picture's pixels as ImageMagick reads them: 8-bit R, G, B, A, rows top
// first.
inline std::optional<QByteArray> magick_rgba(const std::filesystem::path& file) {
    return run_tool(magick_tool("convert"), {local_path(file), QStringLiteral("-depth"), QStringLiteral("8"),
                                             QStringLiteral("rgba:-")});
}

// The picture's size as ImageMagick reports it.
inline std::optional<QSize> magick_size(const std::filesystem::path& file) {
    const auto out = run_tool(magick_tool("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"),
                                                        local_path(file)});
    if (!out) return std::nullopt;
    const QList<QByteArray> parts = out->trimmed().split(' ');
    if (parts.size() != 2) return std::nullopt;
    return QSize(parts[0].toInt(), parts[1].toInt());
}

}  // namespace zun_test
