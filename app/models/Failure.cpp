/*
 * Keeps each message as both QString and UTF-8 bytes, so what() only returns a pointer.
 */
#include "Failure.h"

Failure::Failure(QString text) : _text(std::move(text)), _utf8(_text.toUtf8()) {}

const char *Failure::what() const noexcept { return _utf8.constData(); }

BadAnswer::BadAnswer(const QString &member) : Failure(QStringLiteral("서버의 답을 읽을 수 없어요(%1).").arg(member)) {}
