// The block editor's messages as the renderer hands them over, turned into
// edit events or refused.
#include <QString>

#include <gtest/gtest.h>

#include "qt_printers.h"
#include "edit_message.h"

namespace {

using diagram_preview::parse_edit_message;

TEST(ParseEditMessage, TurnsMarkersAndWellFormedEditsIntoEvents) {
    struct Case {
        QString message;
        int kind;
        int first;
        int end;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("\"zun:edit-begin\""), PreviewEditEvent::EditBegin, 0, 0, {}},
        {QStringLiteral("\"zun:edit-end\""), PreviewEditEvent::EditEnd, 0, 0, {}},
        {QStringLiteral(R"({"t":"edit","ls":0,"le":1,"text":"# Заголовок"})"), PreviewEditEvent::Edit, 0, 1,
         QStringLiteral("# Заголовок")},
        {QStringLiteral(R"({"text":"שלום\n😀","le":7,"ls":3,"t":"edit"})"), PreviewEditEvent::Edit, 3, 7,
         QStringLiteral("שלום\n😀")},
        // The order of the lines is the host's to check; an empty text is a deletion.
        {QStringLiteral(R"({"t":"edit","ls":5,"le":2,"text":""})"), PreviewEditEvent::Edit, 5, 2, QStringLiteral("")},
        {QStringLiteral(R"({"t":"edit","ls":2.0,"le":4e0,"text":"x\r\ny","extra":true})"), PreviewEditEvent::Edit, 2,
         4, QStringLiteral("x\r\ny")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto event = parse_edit_message(c.message);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->kind, c.kind);
        EXPECT_EQ(event->first_line, c.first);
        EXPECT_EQ(event->end_line, c.end);
        EXPECT_EQ(event->text, c.text);
        EXPECT_EQ(event->text.isNull(), c.kind != PreviewEditEvent::Edit);
    }
}

TEST(ParseEditMessage, RefusesEverythingElse) {
    const char* const messages[] = {
        "\"hello\"",
        "zun:edit-end",        // not the JSON string
        "\"zun:edit-end\" ",   // not exactly
        "\"zun:render-done\"",
        "",
        "[]",
        "{}",
        R"({"t":"Edit","ls":0,"le":1,"text":"x"})",
        R"({"t":"edit","ls":1.5,"le":2,"text":"x"})",
        R"({"t":"edit","ls":"1","le":2,"text":"x"})",
        R"({"t":"edit","ls":1,"le":2})",
        R"({"t":"edit","ls":1,"le":2,"text":3})",
        R"({"t":"edit","ls":-1,"le":2,"text":"x"})",
        R"({"t":"edit","ls":0,"le":-2,"text":"x"})",
        R"({"t":"edit","ls":0,"le":1e12,"text":"x"})",
        R"({"t":"edit","ls":null,"le":1,"text":"x"})",
        R"({"t":"edit","ls":0,"le":1,"text":"a\u0000b"})",
        R"({"t":"edit","ls":0,"le":1,"text":"x")",
        R"({"t":["edit"],"ls":0,"le":1,"text":"x"})",
    };
    for (const char* message : messages)
        EXPECT_FALSE(parse_edit_message(QString::fromUtf8(message)).has_value()) << message;
}

}  // namespace
