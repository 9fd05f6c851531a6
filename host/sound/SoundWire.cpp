#include "SoundWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace soundwire {

Message answer(quint32 id, bool ok, const QString &why) {
    Message a;
    a.kind = ok ? Kind::ended : Kind::failed;
    a.id = id;
    a.text = why;
    return a;
}

int takeStandardOutput() {
#ifdef Q_OS_WIN
    const int wire = ::_dup(1);
    if (wire < 0 || ::_dup2(2, 1) != 0)
        return -1;
    return wire;
#else
    const int wire = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (wire < 0)
        return -1;
    if (::dup2(2, 1) < 0) {
        ::close(wire);
        return -1;
    }
    return wire;
#endif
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
