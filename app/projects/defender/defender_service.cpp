#include "app/projects/defender/defender_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSettings>

#include "app/projects/defender/defender_paths.h"

namespace zun_app::defender {

namespace {

// "C:" followed by a separator, or a network share "\\host".
bool is_native_folder(const QString& folder) {
    static const QRegularExpression drive(QStringLiteral(R"(^[A-Za-z]:[\\/])"));
    static const QRegularExpression share(QStringLiteral(R"(^[\\/]{2}[^\\/])"));
    return drive.match(folder).hasMatch() || share.match(folder).hasMatch();
}

QString scanner_form(const QString& folder) {
    QString form = folder;
    form.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Cleaning would fold the leading "//" of a network share into one '/'.
    const bool share = form.startsWith(QLatin1String("//"));
    form = QDir::cleanPath(share ? form.mid(1) : form);
    if (share) form.prepend(QLatin1Char('/'));
    if (form.size() == 2 && form.at(1) == QLatin1Char(':')) form += QLatin1Char('/');
    form.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return form;
}

}  // namespace

DefenderService& DefenderService::instance() {
    static DefenderService service(std::make_shared<NoDefenderHelper>());
    return service;
}

DefenderService::DefenderService(std::shared_ptr<Helper> helper, QObject* parent)
    : QObject(parent), helper_(std::move(helper)) {
    exclusions_ = QSettings().value(QLatin1String(kExclusionsKey)).toStringList();
    home_ = QDir::homePath();
    pool_.setMaxThreadCount(1);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { pool_.waitForDone(-1); });
    QMetaObject::invokeMethod(
        this, [this] {
            if (!mode_query_started_) query_mode();
        },
        Qt::QueuedConnection);
}

DefenderService::~DefenderService() { pool_.waitForDone(-1); }

bool DefenderService::should_offer(const QStringList& folders) const {
    if (mode_ == RunningMode::Absent) return false;
    return !uncovered(folders, exclusions_).isEmpty();
}

void DefenderService::query_mode() {
    mode_query_started_ = true;
    std::shared_ptr<Helper> helper = helper_;
    pool_.start([this, helper] {
        const RunningMode mode = helper->running_mode();
        QMetaObject::invokeMethod(this, [this, mode] { mode_ = mode; }, Qt::QueuedConnection);
    });
}

int DefenderService::refresh() {
    const int id = ++last_id_;
    run(id, {}, {}, false);
    return id;
}

int DefenderService::exclude(const QStringList& folders) {
    const int id = ++last_id_;
    QStringList request;
    QStringList rejected;
    for (const QString& folder : uncovered(folders, exclusions_))
        (is_native_folder(folder) ? request : rejected).append(folder);
    if (!request.isEmpty()) {
        run(id, request, rejected, true);
    } else {
        QMetaObject::invokeMethod(
            this, [this, id, rejected] { emit finished(id, {}, rejected); }, Qt::QueuedConnection);
    }
    return id;
}

void DefenderService::run(int id, const QStringList& request, const QStringList& rejected, bool addition) {
    QStringList forms;
    for (const QString& folder : request) forms.append(scanner_form(folder));
    std::shared_ptr<Helper> helper = helper_;
    pool_.start([this, helper, forms, id, request, rejected, addition] {
        const HelperResult result = helper->run(forms);
        QMetaObject::invokeMethod(
            this, [this, id, result, request, rejected, addition] { apply(id, result, request, rejected, addition); },
            Qt::QueuedConnection);
    });
}

void DefenderService::apply(int id, const HelperResult& result, const QStringList& request,
                            const QStringList& rejected, bool addition) {
    if (result.status == 1) {
        emit cancelled(id);
        return;
    }
    if (!addition) {
        if (result.status == 0) store(result.paths);
        emit refreshed(id, result.status == 0);
        return;
    }
    QStringList added;
    QStringList failed;
    if (result.status == 0) {
        store(result.paths);
        for (const QString& folder : request) (is_covered(folder, exclusions_) ? added : failed).append(folder);
    } else {
        failed = request;
    }
    failed += rejected;
    emit finished(id, added, failed);
}

void DefenderService::store(const QStringList& paths) {
    exclusions_ = paths;
    QSettings().setValue(QLatin1String(kExclusionsKey), paths);
    emit exclusionsChanged();
}

}  // namespace zun_app::defender
