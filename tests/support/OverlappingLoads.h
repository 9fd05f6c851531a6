#pragma once
// Two loads of a screen that overlap, the older one answering last: the server holds back its answer
// to the first request and answers every later one at once. For the tests of the rule that drops an
// answer older than a success already shown.
//
//     auto asked = overlap::counter();
//     server->on("GET", path, overlap::olderLast(asked, oldAnswer, newAnswer));
//     QVERIFY(overlap::run([&] { return screen->_load(); }, asked));

#include "Await.h"
#include "HttpFixture.h"

#include <QTest>

#include <memory>

namespace overlap {

// How many requests reached the server.
inline std::shared_ptr<int> counter() { return std::make_shared<int>(0); }

// Answers the first request with `older`, `holdMs` late, and every later one with `newer` at once.
inline HttpFixture::Handler olderLast(std::shared_ptr<int> asked, HttpReply older, HttpReply newer, int holdMs = 500) {
    return [asked, older, newer, holdMs](const HttpRequest &) {
        if (++*asked > 1)
            return newer;
        HttpReply late = older;
        late.delayMs = holdMs;
        return late;
    };
}

// Starts the older load, the newer one once the first request reached the server, and waits for
// both to end (the newer first). False when the first request never came.
template <class Older, class Newer> bool run(Older older, Newer newer, const std::shared_ptr<int> &asked) {
    auto first = older();
    if (!QTest::qWaitFor([&asked] { return *asked >= 1; }, 5000))
        return false;
    await::run(newer());
    await::run(std::move(first));
    return true;
}

// The same load started twice.
template <class Load> bool run(Load load, const std::shared_ptr<int> &asked) { return run(load, load, asked); }

} // namespace overlap
