#pragma once
// What the sign-in screen shows and does, without a widget: the checks of the typed account, the
// sign-in request, and the words of its failure.
//
// - The id is sent trimmed, the password as typed. An empty id is told first ("아이디를 적어
//   주세요."), then an empty password; nothing is sent for either.
// - One sign-in at a time: while one is on its way the button waits and says so.
// - A failure is told in the failure's own words (the server's reason, or one of the four network
//   messages); the owner stays on the screen with the fields as typed.
// - A success ends nothing here: the session began, and the app replaces the screen with the shell.
//
// The sign-in screen draws it (`changed`) and forwards the fields' contents.

#include "CoreExport.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class CORE_EXPORT LoginBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    explicit LoginBoard(QObject *parent = nullptr);

    // A sign-in is on its way.
    bool busy() const { return _busy; }
    // What the error line says: a check that failed, or the failure of the last sign-in.
    const QString &error() const { return _error; }
    // The button's text: "로그인", or "들어가는 중…" while busy.
    QString buttonText() const;

    // Signs in with the account as typed (ignored while a sign-in is on its way).
    QCoro::Task<> login(QString id, QString password);

    static inline const QString emptyId = QStringLiteral("아이디를 적어 주세요.");
    static inline const QString emptyPassword = QStringLiteral("비밀번호를 적어 주세요.");

Q_SIGNALS:
    void changed();

private:
    bool _busy = false;
    QString _error;
};
