// Catches the addresses the program hands to the desktop: while it lives,
// QDesktopServices::openUrl of each named scheme lands in `urls` instead of
// a browser or mail program (tests only).
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace zun_test {

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    explicit UrlCatcher(QStringList schemes = {"http", "https"});
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList schemes_;
};

}  // namespace zun_test
