// The one home of the failure's kind and text (services/Failure.h): what each kind of caught failure
// is, and the text the owner is shown.

#include "services/Failure.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// QtTest keeps the values of a data table in QVariants, so both types must be known to the
// meta-type system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(FailureKind)

class TestFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindAndText_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("text");
        // A null pointer means nothing failed: it has a kind of its own and no text, and must not
        // be rethrown.
        QTest::newRow("none") << std::exception_ptr() << FailureKind::none << QString();
        QTest::newRow("network trouble") << std::make_exception_ptr(NoNetwork(NoNetwork::slow)) << FailureKind::network
                                         << NoNetwork::slow;
        QTest::newRow("a refusal") << std::make_exception_ptr(Refused(u"이미 처리된 주문"_s)) << FailureKind::refused
                                   << u"이미 처리된 주문"_s;
        // A refused session counts as refused like any other refusal, and its own text is kept.
        QTest::newRow("the session refused") << std::make_exception_ptr(SessionRefused(u"다시 로그인해 주세요"_s))
                                             << FailureKind::refused << u"다시 로그인해 주세요"_s;
        // The name given to BadAnswer is not shown alone: "items" ends up in brackets within a
        // full sentence.
        QTest::newRow("an answer that cannot be read") << std::make_exception_ptr(BadAnswer(u"items"_s))
                                                       << FailureKind::other << u"서버의 답을 읽을 수 없어요(items)."_s;
        QTest::newRow("a failure of the program's own")
            << std::make_exception_ptr(Failure(u"사진 파일을 열 수 없어요."_s)) << FailureKind::other
            << u"사진 파일을 열 수 없어요."_s;
        QTest::newRow("a library's exception: its message")
            << std::make_exception_ptr(std::runtime_error("boom")) << FailureKind::other << u"boom"_s;
        // C++ can throw any type. An int carries no message, so the kind is other and the text is
        // empty.
        QTest::newRow("not an exception at all") << std::make_exception_ptr(42) << FailureKind::other << QString();
    }
    void kindAndText() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(FailureKind, kind);
        QFETCH(QString, text);
        QCOMPARE(failureKind(failure), kind);
        // isNetworkTrouble has to agree with failureKind on every row, so it must also be false
        // for the null pointer and the int.
        QCOMPARE(isNetworkTrouble(failure), kind == FailureKind::network);
        QCOMPARE(failureText(failure), text);
    }
};

QTEST_GUILESS_MAIN(TestFailure)
#include "tst_failure.moc"
