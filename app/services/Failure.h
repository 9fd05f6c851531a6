#pragma once
// The failures of the client's operations, and the one place that tells what a caught failure is
// and what it says: network trouble with one of four Korean messages, a refusal by the server whose
// text is the reason, or anything else. Screens show `failureText` unchanged and use `failureKind`
// only to pick an icon or to fall back to a stored copy.

#include "CoreExport.h"
#include "models/Failure.h"

#include <exception>

// Network trouble: one of the four messages below.
class CORE_EXPORT NoNetwork : public Failure {
public:
    using Failure::Failure;
    static inline const QString slow = QStringLiteral("인터넷이 느려요. 신호를 확인하고 다시 해 주세요.");
    static inline const QString offline = QStringLiteral("인터넷이 안 잡혀요. 연결을 확인해 주세요.");
    static inline const QString broken = QStringLiteral("연결이 끊겼어요. 다시 해 주세요.");
    static inline const QString unsafe = QStringLiteral("연결이 안전하지 않아요. 잠시 뒤 다시 해 주세요.");
};

// The server refused the operation; the text is the reason.
class CORE_EXPORT Refused : public Failure {
public:
    using Failure::Failure;
};

// The server refused the session itself (401 or 403): the token is no longer good.
class CORE_EXPORT SessionRefused : public Refused {
public:
    using Refused::Refused;
};

// What a caught failure is: none (no failure), network trouble, a refusal by the server (the
// session's included), or anything else (an answer that could not be read, a fault of the program).
enum class FailureKind { none, network, refused, other };

CORE_EXPORT FailureKind failureKind(std::exception_ptr failure);
// The failure is network trouble: a stored copy may stand in, the failure pane shows the network icon.
CORE_EXPORT bool isNetworkTrouble(std::exception_ptr failure);
// The text of a caught failure to show the owner: a Failure's text, any other exception's message,
// else empty.
CORE_EXPORT QString failureText(std::exception_ptr failure);
