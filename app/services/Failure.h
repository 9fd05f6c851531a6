#pragma once
// Failures travel as exceptions up to the screen that started the operation. Screens show `text`
// unchanged and use the type only to pick an icon or to fall back to a stored copy.

#include "AppExport.h"

#include <QByteArray>
#include <QString>
#include <exception>

class APP_EXPORT Failure : public std::exception {
public:
    explicit Failure(QString text);
    const QString &text() const { return _text; }
    const char *what() const noexcept override;

private:
    QString _text;
    QByteArray _utf8;
};

// Network trouble: one of the four messages below.
class APP_EXPORT NoNetwork : public Failure {
public:
    using Failure::Failure;
    static inline const QString slow = QStringLiteral("인터넷이 느려요. 신호를 확인하고 다시 해 주세요.");
    static inline const QString offline = QStringLiteral("인터넷이 안 잡혀요. 연결을 확인해 주세요.");
    static inline const QString broken = QStringLiteral("연결이 끊겼어요. 다시 해 주세요.");
    static inline const QString unsafe = QStringLiteral("연결이 안전하지 않아요. 잠시 뒤 다시 해 주세요.");
};

// The server refused the operation; the text is the reason.
class APP_EXPORT Refused : public Failure {
public:
    using Failure::Failure;
};

// A member of the server's answer had the wrong JSON type, so the answer could not be read.
class APP_EXPORT BadAnswer : public Failure {
public:
    explicit BadAnswer(const QString &member);
};
