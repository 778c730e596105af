#include "app/shell/instance/instance_name.h"

#include <QByteArray>
#include <QtGlobal>

namespace zun_app {

QString single_instance_name() {
    QString user = QStringLiteral("default");
    if (qEnvironmentVariableIsSet("USERNAME"))
        user = qEnvironmentVariable("USERNAME");
    else if (qEnvironmentVariableIsSet("USER"))
        user = qEnvironmentVariable("USER");
    return QStringLiteral("Zun-instance-") + QString::fromLatin1(user.toUtf8().toHex());
}

}  // namespace zun_app
