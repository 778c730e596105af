// The encoding and line-separator commands on the current text tab, and the
// two submenus of the Edit menu that offer them and follow the current tab.
// Other tab kinds take no part: with one of them current every entry is
// disabled and unchecked.
#pragma once

#include <QList>
#include <QObject>

#include "editor/encoding/line_endings.h"
#include "editor/encoding/text_encoding.h"

class QAction;
class QActionGroup;
class QMenu;

namespace zun_app {

class OpenRoad;
class TabHost;

class EncodingMenus : public QObject {
    Q_OBJECT

public:
    EncodingMenus(TabHost& host, OpenRoad& road, QObject* parent = nullptr);

    // Adds "Line Separators" and "Encod&ing" to `edit`.
    void build(QMenu* edit);
    QMenu* encoding_menu() const { return encoding_menu_; }

    void update_line_separators_menu();
    void update_encoding_menu();
    void on_action_set_eol(editor::EolKind kind);
    void on_action_convert_encoding(editor::encoding::TextEncoding encoding);
    // Reads the file again in `encoding`; a dirty tab asks first.
    void on_action_reopen_with_encoding(editor::encoding::TextEncoding encoding);

private:
    TabHost& host_;
    OpenRoad& road_;
    QActionGroup* eol_group_ = nullptr;
    QAction* eol_unix_ = nullptr;
    QAction* eol_windows_ = nullptr;
    QAction* eol_mac_ = nullptr;
    QMenu* encoding_menu_ = nullptr;
    QActionGroup* encoding_group_ = nullptr;
    QList<QAction*> encoding_actions_;
    QMenu* reopen_encoding_menu_ = nullptr;
};

}  // namespace zun_app
