// The message a second launch sends to the running copy: one list of paths
// as a Qt data stream (version Qt 6.0, big-endian): a u32 count, then per
// path a u32 byte length (0xFFFFFFFF for a null string) and its UTF-16BE
// text. The server answers a complete message with one acknowledgement byte.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zun_app {

// Larger messages are refused by both sides.
inline constexpr qsizetype kMaxHandoverBytes = 16 * 1024 * 1024;
// The server's one-byte answer to a complete message.
inline constexpr char kHandoverAck = 0x06;

QByteArray encode_handover(const QStringList& paths);

// Reads one message from the pieces in which it arrives, in time linear in
// its size. Sizes are checked against kMaxHandoverBytes before anything is
// stored, so a forged count or length costs nothing.
class HandoverReader {
public:
    enum class Status { Incomplete, Complete, Invalid };

    // Takes the next piece; bytes after a complete message are ignored.
    Status feed(QByteArrayView bytes);
    Status status() const { return status_; }
    // The paths of a complete message (moved out).
    QStringList take_paths() { return std::move(paths_); }
    // Why the message was refused.
    const QString& problem() const { return problem_; }

private:
    Status fail(QString why);
    bool fill(QByteArrayView& bytes, qsizetype wanted);

    enum class Step { Count, Length, Text };
    Step step_ = Step::Count;
    Status status_ = Status::Incomplete;
    QByteArray field_;        // the bytes of the field being read
    quint32 paths_left_ = 0;  // paths still to come after the current one
    qsizetype text_bytes_ = 0;
    qsizetype message_bytes_ = 0;  // bytes of the message taken so far
    QStringList paths_;
    QString problem_;
};

}  // namespace zun_app
