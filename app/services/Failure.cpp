/*
 * Sorts a captured exception by rethrowing it into typed handlers, since an exception_ptr cannot
 * be inspected directly.
 */
#include "Failure.h"

FailureKind failureKind(std::exception_ptr failure) {
    if (!failure)
        return FailureKind::none;
    try {
        std::rethrow_exception(failure);
    } catch (const NoNetwork &) {
        return FailureKind::network;
    } catch (const Refused &) {
        // SessionRefused lands here too, through its base class.
        return FailureKind::refused;
    } catch (...) {
    }
    return FailureKind::other;
}

bool isNetworkTrouble(std::exception_ptr failure) { return failureKind(failure) == FailureKind::network; }

QString failureText(std::exception_ptr failure) {
    try {
        // Rethrowing a null pointer is undefined behaviour, so no failure skips to the empty text.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Failure &f) {
        return f.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}
