#include "SoundWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <stdexcept>

namespace soundwire {

Message answer(quint32 id, bool ok, const QString &why) {
    Message a;
    a.kind = ok ? Kind::ended : Kind::failed;
    a.id = id;
    a.text = why;
    return a;
}

QByteArray frame(const Message &m) {
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint8(m.kind) << m.id << m.text << m.language << m.rate << m.volume;
    }
    QByteArray framed(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), framed.data());
    return framed + body;
}

std::optional<Message> take(QByteArray &buffer) {
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > quint32(maxFrame))
        throw std::runtime_error("sound helper message too large");
    if (buffer.size() < qsizetype(4 + size))
        return std::nullopt;
    const QByteArray body = buffer.mid(4, size);
    buffer.remove(0, 4 + size);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    Message m;
    quint8 kind = 0;
    in >> kind >> m.id >> m.text >> m.language >> m.rate >> m.volume;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw std::runtime_error("unreadable sound helper message");
    switch (Kind(kind)) {
    case Kind::say:
    case Kind::play:
    case Kind::stop:
    case Kind::ended:
    case Kind::failed:
        m.kind = Kind(kind);
        return m;
    }
    throw std::runtime_error("unknown sound helper message");
}

} // namespace soundwire
