// The hand-over message on the wire and its incremental reader.
#include "app/shell/instance/handover_message.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include "qt_printers.h"

namespace {

using zun_app::encode_handover;
using zun_app::HandoverReader;
using Status = HandoverReader::Status;

QByteArray u32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

TEST(HandoverMessage, WireBytesOfOnePath) {
    EXPECT_EQ(encode_handover({QStringLiteral("/a")}).toHex(), QByteArray("0000000100000004002f0061"));
    EXPECT_EQ(encode_handover({}).toHex(), QByteArray("00000000"));
}

TEST(HandoverMessage, ReadsBackWhateverPiecesTheBytesArriveIn) {
    const QStringList cases[] = {
        {},
        {QStringLiteral("/a")},
        {QStringLiteral("/home/ана/Отчёт за год.txt"), QStringLiteral("/srv/مرحبا.md"),
         QStringLiteral("/tmp/😀/注释.cpp"), QStringLiteral("")},
        {QString(), QStringLiteral("/x")},  // a null string survives as null
        {QString(100000, QChar(0x05D0))},   // one long right-to-left name
    };
    for (const QStringList& paths : cases) {
        const QByteArray bytes = encode_handover(paths);
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), bytes.size()}) {
            HandoverReader reader;
            Status status = Status::Incomplete;
            for (qsizetype at = 0; at < bytes.size(); at += piece) {
                ASSERT_EQ(status, Status::Incomplete) << "complete before the last piece";
                status = reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
            }
            ASSERT_EQ(status, Status::Complete) << paths.size() << " paths, pieces of " << piece;
            const QStringList got = reader.take_paths();
            ASSERT_EQ(got, paths);
            for (int i = 0; i < paths.size(); ++i) EXPECT_EQ(got[i].isNull(), paths[i].isNull());
        }
    }
}

TEST(HandoverMessage, RefusesWhatCannotBeAMessageBeforeStoringIt) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a count no message can hold", u32(0xFFFFFFF0u)},
        {"a count one past the limit", u32(quint32((zun_app::kMaxHandoverBytes - 4) / 4 + 1))},
        {"an odd UTF-16 length", u32(1) + u32(3) + "abc"},
        {"a length over the limit", u32(1) + u32(0x7FFFFFFEu)},
        {"a length that leaves no room for the paths after it",
         u32(1000) + u32(quint32(zun_app::kMaxHandoverBytes - 8 - 4 * 999 + 2))},
    };
    for (const Case& c : cases) {
        HandoverReader reader;
        EXPECT_EQ(reader.feed(c.bytes), Status::Invalid) << c.what;
        EXPECT_FALSE(reader.problem().isEmpty()) << c.what;
        EXPECT_EQ(reader.feed(u32(0)), Status::Invalid) << "stays refused";
    }
    // Exactly at the limit the same shape is still accepted as incomplete.
    HandoverReader edge;
    EXPECT_EQ(edge.feed(u32(1000) + u32(quint32(zun_app::kMaxHandoverBytes - 8 - 4 * 999))), Status::Incomplete);
}

TEST(HandoverMessage, IgnoresBytesAfterACompleteMessage) {
    HandoverReader reader;
    EXPECT_EQ(reader.feed(encode_handover({QStringLiteral("/a")}) + "trailing"), Status::Complete);
    EXPECT_EQ(reader.feed("more"), Status::Complete);
    EXPECT_EQ(reader.take_paths(), QStringList({"/a"}));
}

}  // namespace
