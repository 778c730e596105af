// Collects the Qt log messages (qDebug, qWarning, ...) emitted while one
// object lives, instead of printing them; restores the previous handler
// when it goes. GUI-thread tests only; captures do not nest.
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zun_test {

class QtMessageCapture {
public:
    QtMessageCapture() {
        clear();
        previous_ = qInstallMessageHandler(&QtMessageCapture::handle);
    }
    ~QtMessageCapture() { qInstallMessageHandler(previous_); }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    // Every message so far, in order.
    const QStringList& all() const { return messages(); }
    // The warnings (and worse) so far.
    QStringList warnings() const { return warning_list(); }
    void clear() {
        messages().clear();
        warning_list().clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        messages().append(message);
        if (type != QtDebugMsg && type != QtInfoMsg) warning_list().append(message);
    }
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    static QStringList& warning_list() {
        static QStringList list;
        return list;
    }

    QtMessageHandler previous_ = nullptr;
};

}  // namespace zun_test
