#pragma once
// The failures of the client's operations: network trouble with one of four Korean messages, and a
// refusal by the server whose text is the reason. Screens show either text unchanged.

#include "CoreExport.h"
#include "models/Failure.h"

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
