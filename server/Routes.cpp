/*
 * Sets up the stages a request passes through on the server: the fault hook, the routes, and the
 * two handlers that turn exceptions and bare error codes into JSON. Route code can therefore
 * refuse a request from any depth by throwing HttpError. The session check is a wrapper around
 * single handlers, so a route registered without it answers anyone.
 */
#include "Routes.h"

#include "Json.h"

#include <httplib.h>

#include <cstdio>

namespace routes {

std::function<void(const httplib::Request &, httplib::Response &)> authed(Service &service, AuthedHandler handler) {
    // The handler is moved into the returned function, but the service is held by reference and
    // must outlive the server.
    return [&service, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        const Auth::Session session = service.auth.check(req.get_header_value("Authorization"));
        // Each verdict answers and returns by itself. Nothing follows the switch, so a new verdict
        // without a case would leave the response unfilled.
        switch (session.verdict) {
        case Auth::Verdict::ok:
            handler(req, res, session);
            return;
        case Auth::Verdict::missing:
            json::sendError(res, 401, QStringLiteral("로그인이 필요해요."));
            return;
        case Auth::Verdict::unknown:
            json::sendError(res, 401, QStringLiteral("로그인 정보를 찾을 수 없어요. 다시 로그인해 주세요."));
            return;
        case Auth::Verdict::expired:
            json::sendError(res, 401, QStringLiteral("로그인이 만료됐어요. 다시 로그인해 주세요."));
            return;
        }
    };
}

void install(httplib::Server &server, Service &service) {
    server.set_pre_routing_handler([&service](const httplib::Request &req, httplib::Response &res) {
        // Handled ends the request here, before any route is tried.
        return service.faults.apply(req, res) ? httplib::Server::HandlerResponse::Handled
                                              : httplib::Server::HandlerResponse::Unhandled;
    });

    server.set_exception_handler([](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
        try {
            // An exception_ptr can only be examined by throwing it again. HttpError stands before
            // the broader clauses, so a refusal keeps its own status and text instead of ending as
            // a 500.
            std::rethrow_exception(ep);
        } catch (const HttpError &e) {
            json::sendError(res, e.status, e.detail);
        } catch (const std::exception &e) {
            // The cause goes to stderr only; the client gets a general text.
            std::fprintf(stderr, "%s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            json::sendError(res, 500, QStringLiteral("서버에 문제가 생겼어요. 잠시 뒤 다시 해 주세요."));
        } catch (...) {
            json::sendError(res, 500, QStringLiteral("서버에 문제가 생겼어요. 잠시 뒤 다시 해 주세요."));
        }
    });

    // Answers that the library makes by itself (no route, body too large, unreadable request) get a
    // JSON body with a Korean detail like every other refusal.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        // A body means that a route or the exception handler has already explained the error, so a
        // 404 for an unknown order keeps its own wording.
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        QString detail;
        switch (res.status) {
        case 404:
            detail = QStringLiteral("없는 주소예요.");
            break;
        case 405:
            detail = QStringLiteral("이 주소에서는 할 수 없는 요청이에요.");
            break;
        case 413:
            detail = QStringLiteral("보낸 내용이 너무 커요.");
            break;
        case 414:
            detail = QStringLiteral("주소가 너무 길어요.");
            break;
        default:
            detail = res.status >= 500 ? QStringLiteral("서버에 문제가 생겼어요. 잠시 뒤 다시 해 주세요.")
                                       : QStringLiteral("요청을 읽을 수 없어요.");
        }
        json::sendError(res, res.status, detail);
        return httplib::Server::HandlerResponse::Handled;
    }));

    addOrders(server, service); // first: the new-order watch is matched before any other route
    addMart(server, service);
    addProducts(server, service);
    addAdmin(server, service);
}

} // namespace routes
