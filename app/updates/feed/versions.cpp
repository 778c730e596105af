#include "app/updates/feed/versions.h"

#include <gnu/libc-version.h>

#include <QList>
#include <QString>
#include <algorithm>
#include <limits>

namespace zun_app::updates {

namespace {

QStringView core_of(QStringView text) {
    const qsizetype plus = text.indexOf(u'+');
    const qsizetype minus = text.indexOf(u'-');
    qsizetype end = text.size();
    if (plus >= 0) end = std::min(end, plus);
    if (minus >= 0) end = std::min(end, minus);
    return text.first(end);
}

qint64 field_value(QStringView field) {
    bool ok = false;
    const qint64 value = field.toLongLong(&ok, 10);
    if (ok) return value;
    const bool all_digits =
        !field.isEmpty() && std::all_of(field.begin(), field.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return all_digits ? std::numeric_limits<qint64>::max() : 0;
}

QStringView view(std::u16string_view text) { return QStringView(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

int compare_versions(std::u16string_view a, std::u16string_view b) {
    const QList<QStringView> fields_a = core_of(view(a)).split(u'.');
    const QList<QStringView> fields_b = core_of(view(b)).split(u'.');
    for (qsizetype i = 0; i < 4; ++i) {
        const qint64 va = i < fields_a.size() ? field_value(fields_a[i]) : 0;
        const qint64 vb = i < fields_b.size() ? field_value(fields_b[i]) : 0;
        if (va != vb) return va > vb ? 1 : -1;
    }
    return 0;
}

bool os_meets_minimum(std::u16string_view min_os, const QVersionNumber& current) {
    const QVersionNumber minimum = QVersionNumber::fromString(view(min_os));
    if (minimum.isNull()) return true;
    return QVersionNumber::compare(current, minimum) >= 0;
}

QVersionNumber current_system_version() {
    return QVersionNumber::fromString(QString::fromLatin1(gnu_get_libc_version()));
}

}  // namespace zun_app::updates
