#pragma once
// Failures travel as exceptions up to the screen that started the operation. Screens show `text`
// unchanged and use the type only to pick an icon or to fall back to a stored copy. The kinds of
// network trouble and refusal, and the text and kind of a caught failure, live with the client
// (services/Failure.h).

#include "CoreExport.h"

#include <QByteArray>
#include <QString>
#include <exception>

class CORE_EXPORT Failure : public std::exception {
public:
    explicit Failure(QString text);
    const QString &text() const { return _text; }
    const char *what() const noexcept override;

private:
    QString _text;
    QByteArray _utf8;
};

// A member of the server's answer had the wrong JSON type, so the answer could not be read.
class CORE_EXPORT BadAnswer : public Failure {
public:
    explicit BadAnswer(const QString &member);
};
