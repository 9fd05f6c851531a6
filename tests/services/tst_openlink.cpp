// Opening a link or telling why not: the address goes to the platform's URL opener as it is; the line
// told when it was not opened (refused, the opener failing, no opener at all) per kind of link; a
// download address only when it is a web address.

#include "FakePlatform.h"

#include "platform/Platform.h"
#include "services/OpenLink.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestOpenLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openOrTell_data() {
        QTest::addColumn<QString>("opener"); // opens, refuses, fails, none
        QTest::addColumn<LinkKind>("kind");
        QTest::addColumn<QString>("told"); // empty: opened, nothing to tell
        const QString route = u"지도를 열 수 없어요."_s;
        const QString phone = u"전화를 걸 수 없어요 · 010-1234-5678"_s;
        QTest::newRow("route opened") << u"opens"_s << LinkKind::route << QString();
        QTest::newRow("phone opened") << u"opens"_s << LinkKind::phone << QString();
        QTest::newRow("route refused") << u"refuses"_s << LinkKind::route << route;
        QTest::newRow("phone refused") << u"refuses"_s << LinkKind::phone << phone;
        QTest::newRow("route, the opener fails") << u"fails"_s << LinkKind::route << route;
        QTest::newRow("phone, the opener fails") << u"fails"_s << LinkKind::phone << phone;
        QTest::newRow("route, no opener") << u"none"_s << LinkKind::route << route;
        QTest::newRow("phone, no opener") << u"none"_s << LinkKind::phone << phone;
    }

    // A download address comes from the server: only a web address goes to the opener.
    void downloadsOnlyFromTheWeb_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asked");
        QTest::newRow("https") << u"https://example.com/get"_s << true;
        QTest::newRow("http, in capitals") << u"HTTP://example.com/get"_s << true;
        QTest::newRow("a file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("a script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no scheme") << u"example.com/get"_s << false;
        QTest::newRow("a web scheme without a host") << u"https:///get"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void downloadsOnlyFromTheWeb() {
        QFETCH(QString, url);
        QFETCH(bool, asked);
        FakePlatform fakes = FakePlatform::install();
        const QUrl address(url, QUrl::StrictMode);
        QCOMPARE(openLink(address, LinkKind::download), asked ? QString() : u"받는 곳을 열 수 없어요."_s);
        QCOMPARE(fakes.urlOpener->calls,
                 asked ? QStringList{u"urlOpener.open "_s + address.toString()} : QStringList());
        // Refused by the opener: told all the same.
        fakes.urlOpener->result = false;
        QCOMPARE(openLink(address, LinkKind::download), u"받는 곳을 열 수 없어요."_s);
    }
    void openOrTell() {
        QFETCH(QString, opener);
        QFETCH(LinkKind, kind);
        QFETCH(QString, told);
        FakePlatform fakes = FakePlatform::install();
        fakes.urlOpener->result = opener == u"opens";
        if (opener == u"fails")
            fakes.urlOpener->failOn << u"open"_s;
        if (opener == u"none")
            platform::Registry::clear();
        const QUrl url(kind == LinkKind::phone ? u"tel:01012345678"_s : u"https://map.test/link/to/x,37.5,127.0"_s);
        QCOMPARE(openLink(url, kind, u"010-1234-5678"_s), told);
        // The address is handed over as it is, once (none without an opener).
        QCOMPARE(fakes.urlOpener->calls,
                 opener == u"none" ? QStringList() : QStringList{u"urlOpener.open "_s + url.toString()});
    }
};

QTEST_GUILESS_MAIN(TestOpenLink)
#include "tst_openlink.moc"
