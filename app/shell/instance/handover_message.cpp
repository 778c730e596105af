#include "app/shell/instance/handover_message.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace zun_app {

namespace {

constexpr quint32 kNullString = 0xFFFFFFFFu;

quint32 read_u32(const QByteArray& field) { return qFromBigEndian<quint32>(field.constData()); }

QString utf16_be(const QByteArray& bytes) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromBigEndian<char16_t>(bytes.constData(), text.size(), text.data());
    return text;
}

}  // namespace

QByteArray encode_handover(const QStringList& paths) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << paths;
    return bytes;
}

HandoverReader::Status HandoverReader::fail(QString why) {
    problem_ = std::move(why);
    paths_.clear();
    field_.clear();
    return status_ = Status::Invalid;
}

// Moves bytes into field_ until it holds `wanted`; true when it does.
bool HandoverReader::fill(QByteArrayView& bytes, qsizetype wanted) {
    const qsizetype take = std::min(wanted - field_.size(), bytes.size());
    field_.append(bytes.first(take));
    bytes = bytes.sliced(take);
    message_bytes_ += take;
    return field_.size() == wanted;
}

HandoverReader::Status HandoverReader::feed(QByteArrayView bytes) {
    while (status_ == Status::Incomplete && !bytes.isEmpty()) {
        switch (step_) {
        case Step::Count: {
            if (!fill(bytes, 4)) break;
            const quint32 count = read_u32(field_);
            field_.clear();
            // Every path takes at least its four length bytes.
            if (count > (kMaxHandoverBytes - 4) / 4)
                return fail(QStringLiteral("%1 paths cannot fit in a message").arg(count));
            if (count == 0) return status_ = Status::Complete;
            paths_left_ = count - 1;
            step_ = Step::Length;
            break;
        }
        case Step::Length: {
            if (!fill(bytes, 4)) break;
            const quint32 length = read_u32(field_);
            field_.clear();
            if (length == kNullString) {
                paths_.append(QString());
            } else {
                if (length % 2 != 0) return fail(QStringLiteral("a path of %1 bytes is not UTF-16").arg(length));
                // This text and the length fields of the paths after it.
                const qint64 needed = message_bytes_ + qint64(length) + 4 * qint64(paths_left_);
                if (needed > kMaxHandoverBytes)
                    return fail(QStringLiteral("the message exceeds %1 bytes").arg(kMaxHandoverBytes));
                if (length > 0) {
                    text_bytes_ = length;
                    step_ = Step::Text;
                    break;
                }
                paths_.append(QStringLiteral(""));
            }
            if (paths_left_ == 0) return status_ = Status::Complete;
            --paths_left_;
            break;
        }
        case Step::Text: {
            if (!fill(bytes, text_bytes_)) break;
            paths_.append(utf16_be(field_));
            field_.clear();
            if (paths_left_ == 0) return status_ = Status::Complete;
            --paths_left_;
            step_ = Step::Length;
            break;
        }
        }
    }
    return status_;
}

}  // namespace zun_app
