// Test support for the document roads: a tab host over a plain tab widget
// in a window of its own, which records what the roads ask of their window
// (status messages, wiring, refreshes, the session's hooks) instead of
// reacting to it. A road built on it is tested without a main window.
#pragma once

#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "app/editor_tab/tab/document_tab.h"
#include "app/sessions/host/tab_host.h"

namespace zun_test {

class TestTabHost : public zun_app::TabHost {
public:
    TestTabHost() : window_(std::make_unique<QWidget>()) {
        window_->resize(900, 600);
        auto* column = new QVBoxLayout(window_.get());
        strip_ = new QTabWidget(window_.get());
        column->addWidget(strip_);
    }

    QWidget* window() const { return window_.get(); }
    QTabWidget* strip() const { return strip_; }

    bool has_strip() const override { return true; }
    int tab_count() const override { return strip_->count(); }
    QWidget* page_at(int index) const override { return strip_->widget(index); }
    int index_of(const QWidget* page) const override { return strip_->indexOf(const_cast<QWidget*>(page)); }
    QWidget* current_page() const override { return strip_->currentWidget(); }
    void set_current_index(int index) override { strip_->setCurrentIndex(index); }
    void set_current_page(QWidget* page) override { strip_->setCurrentWidget(page); }
    int insert_tab(int index, zun_app::DocumentTab* tab, const QString& label, const QString& path) override {
        const int at = strip_->insertTab(index, tab, label);
        strip_->setTabToolTip(at, path);
        return at;
    }
    void remove_tab(int index) override { strip_->removeTab(index); }
    void close_tab_now(int index) override {
        QWidget* page = strip_->widget(index);
        strip_->removeTab(index);
        delete page;
    }
    QSize page_size() const override {
        const auto* pages = strip_->findChild<QStackedWidget*>();
        return pages == nullptr ? QSize() : pages->size();
    }
    void connect_tab_signals(zun_app::DocumentTab* tab) override { wired.append(tab); }
    void refresh_tab_label(zun_app::DocumentTab* tab) override {
        const int index = strip_->indexOf(tab);
        if (index >= 0) strip_->setTabText(index, display_name(tab) + (tab->is_dirty() ? QStringLiteral("*") : QString()));
    }
    void follow_current_tab() override { ++follows; }
    QWidget* dialog_parent() override { return window_.get(); }
    void show_status(const QString& text, int) override { messages.append(text); }
    void show_status_now(const QString& text, int) override { painted_messages.append(text); }
    void end_status(const QString& text) override { ended_messages.append(text); }
    void bring_to_front(bool) override { ++raised; }
    void keep_in_front(QWidget* page) override { kept_in_front.append(page); }
    void persist_session_tabs() override { ++persisted; }

    QList<zun_app::DocumentTab*> wired;
    QList<QWidget*> kept_in_front;
    QStringList messages;
    QStringList painted_messages;
    QStringList ended_messages;
    int follows = 0;
    int raised = 0;
    int persisted = 0;

private:
    std::unique_ptr<QWidget> window_;
    QTabWidget* strip_ = nullptr;
};

}  // namespace zun_test
