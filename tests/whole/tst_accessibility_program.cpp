// What a screen reader gets, in the real program: `tolvane` in an Xvfb of the test's own with an
// accessibility bus (at-spi-bus-launcher on the test's private session bus), its tree read over
// AT-SPI by tests/whole/atspi_tree.py (pyatspi, as Orca reads it), and keys pressed with xdotool.
//
//   - every control that is shown has a name (buttons, check boxes, radio buttons, list items,
//     fields), the bell in the top bar included;
//   - the orders list's items say the status, the goods, the age and the amount; the filter chips
//     are radio buttons, one of them checked; the picking lines are check boxes;
//   - a product's item holds its parts: the price (an editable text with its value), the stock
//     switch (a check box with its state), "세일" and "고치기"; the keyboard alone reaches the switch
//     and turns it, and the check box's state follows;
//   - the settings' switches are check boxes whose state Space turns; the ring counts radio buttons;
//   - the bar that says new orders cannot be received is an alert.

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramRig.h"
#include "XPixels.h"

using namespace Qt::StringLiterals;

namespace {

struct Node {
    int depth = 0;
    QString role, name, value;
    QStringList states, actions;
    bool has(const QString &state) const { return states.contains(state); }
};

// Roles that a person acts on: each must be named.
const QStringList actedOn{u"push button"_s,   u"check box"_s, u"radio button"_s,
                          u"toggle button"_s, u"list item"_s, u"slider"_s};

QString script() { return QStringLiteral(TOLVANE_SOURCE_DIR "/tests/whole/atspi_tree.py"); }

} // namespace

class AccessibilityProgram : public QObject {
    Q_OBJECT

    ProgramRig _rig;
    QProcess _launcher;
    QTemporaryDir _home;

    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(u"DISPLAY"_s, _rig.x.display);
        e.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, _rig.bus.address);
        return e;
    }

    // Runs the reading script: its exit code, and its standard output.
    int atspi(const QStringList &args, QByteArray *out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(u"/usr/bin/python3"_s, QStringList{script()} + args);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    }

    QList<Node> tree() {
        QByteArray out;
        if (atspi({u"dump"_s}, &out) != 0)
            return {};
        QList<Node> nodes;
        for (const QByteArray &line : out.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty())
                continue;
            Node n{o.value(u"depth"_s).toInt(), o.value(u"role"_s).toString(), o.value(u"name"_s).toString(),
                   o.value(u"value"_s).toString()};
            for (const auto &s : o.value(u"states"_s).toArray())
                n.states << s.toString();
            for (const auto &a : o.value(u"actions"_s).toArray())
                n.actions << a.toString();
            nodes << n;
        }
        return nodes;
    }

    static QList<Node> showing(const QList<Node> &nodes, const QString &role, const QString &name = {}) {
        QList<Node> out;
        for (const Node &n : nodes)
            if (n.role == role && n.has(u"showing"_s) && (name.isEmpty() || n.name.startsWith(name)))
                out << n;
        return out;
    }

    // The shown controls without a name.
    static QStringList unnamed(const QList<Node> &nodes) {
        QStringList out;
        for (const Node &n : nodes)
            if (actedOn.contains(n.role) && n.has(u"showing"_s) && n.name.trimmed().isEmpty())
                out << n.role;
        return out;
    }

    // The children of the node at `k` (the nodes one deeper, until the next at its depth).
    static QList<Node> childrenOf(const QList<Node> &nodes, qsizetype k) {
        QList<Node> out;
        for (qsizetype i = k + 1; i < nodes.size() && nodes[i].depth > nodes[k].depth; ++i)
            if (nodes[i].depth == nodes[k].depth + 1)
                out << nodes[i];
        return out;
    }

    bool key(const QString &name) { return _rig.xdotool({u"key"_s, u"--delay"_s, u"80"_s, name}); }
    // Opens a working screen by its rail item, as assistive technology presses it.
    void openScreen(const QString &name) { QCOMPARE(atspi({u"do"_s, u"push button"_s, name, u"press"_s}), 0); }
    // The focused node, if any: the deepest (a list holds the keyboard, its item's part is on it).
    static std::optional<Node> focused(const QList<Node> &nodes) {
        std::optional<Node> found;
        for (const Node &n : nodes)
            if (n.has(u"focused"_s) && n.role != u"frame"_s && n.role != u"filler"_s)
                found = n;
        return found;
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        const QString launcher = u"/usr/libexec/at-spi-bus-launcher"_s;
        if (!QFile::exists(launcher) || !QFile::exists(u"/usr/bin/python3"_s))
            QSKIP("at-spi2-core is not installed (package at-spi2-core)");
        {
            QProcess probe;
            probe.start(u"/usr/bin/python3"_s, {u"-c"_s, u"import pyatspi"_s});
            if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
                QSKIP("pyatspi is not installed (package python3-pyatspi)");
        }
        if (!_rig.startDesktop(&why))
            QSKIP(qPrintable(why));
        _launcher.setProcessEnvironment(env());
        _launcher.start(launcher, {u"--launch-immediately"_s});
        QVERIFY(_launcher.waitForStarted(5000));
        _rig.extraEnvironment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        QVERIFY(_rig.storeSession(_home.path()));
        QCOMPARE(_rig.placeOrders(1), qsizetype(1)); // a new order, chosen, with lines to pick
        QVERIFY2(_rig.startProgram(_home.path()), qPrintable(_rig.failure));
        QTRY_VERIFY_WITH_TIMEOUT(!showing(tree(), u"list item"_s).isEmpty(), 20000);
    }

    void cleanupTestCase() {
        _rig.stopProgram();
        _launcher.terminate();
        _launcher.waitForFinished(3000);
    }

    void cleanup() {
        if (!QTest::currentTestFailed())
            return;
        _rig.tellWhy(_home.path());
        QStringList lines; // what was read, for the one who finds out why
        for (const Node &n : tree())
            if (n.has(u"showing"_s) && n.role != u"filler"_s)
                lines << u"%1%2 '%3' %4 [%5]"_s.arg(QString(n.depth, u' '), n.role, n.name, n.states.join(u','),
                                                    n.actions.join(u','));
        qInfo("the tree:\n%s", qPrintable(lines.join(u'\n')));
    }

    void ordersScreen() {
        const QList<Node> nodes = tree();
        QCOMPARE(unnamed(nodes), QStringList());
        QCOMPARE(showing(nodes, u"push button"_s, u"알림 내역"_s).size(), 1); // the bell
        // Each order says its status, goods, age or time, and amount.
        const QRegularExpression order(
            u"^(새 주문|담는 중|배달 중|준비 완료|배달 완료|수령 완료|취소됨|알 수 없음), "
            "[^,]+(, [^,]+)?, (방금|\\d+분 전|\\d+시간 전|\\d+일 전|[\\d/ :]+), [\\d,]+원$"_s);
        const QList<Node> rows = showing(nodes, u"list item"_s);
        QVERIFY(rows.size() >= 3);
        for (const Node &row : rows)
            QVERIFY2(order.match(row.name).hasMatch(), qPrintable(row.name));
        int chosen = 0;
        for (const Node &row : rows)
            chosen += row.has(u"selected"_s);
        QCOMPARE(chosen, 1);
        // The filter chips: radio buttons, the chosen one checked.
        const QList<Node> chips = showing(nodes, u"radio button"_s);
        QVERIFY(chips.size() >= 5);
        QCOMPARE(std::count_if(chips.begin(), chips.end(), [](const Node &n) { return n.has(u"checked"_s); }), 1);
        // The detail's buttons and the rail are reached by the keyboard.
        for (const QString &name : {u"주문 접수"_s, u"거절"_s, u"인쇄"_s, u"전화"_s, u"주문"_s, u"상품"_s})
            QVERIFY2(showing(nodes, u"push button"_s, name).value(0).has(u"focusable"_s), qPrintable(name));
        // The way to the address, for a delivery only (the demo service makes one order in five a pickup).
        if (showing(nodes, u"label"_s, u"직접 가지러 오세요"_s).isEmpty())
            QVERIFY(showing(nodes, u"push button"_s, u"길안내"_s).value(0).has(u"focusable"_s));
        else
            QVERIFY(showing(nodes, u"push button"_s, u"길안내"_s).isEmpty());
        // The new order's lines to pick: check boxes, none ticked yet, pressable.
        const QList<Node> lines = showing(nodes, u"check box"_s);
        QVERIFY(!lines.isEmpty());
        for (const Node &line : lines) {
            QVERIFY(!line.has(u"checked"_s));
            QVERIFY(line.actions.contains(u"Toggle"_s, Qt::CaseInsensitive));
        }
    }

    void productsScreen() {
        openScreen(u"상품"_s);
        QList<Node> nodes;
        QTRY_VERIFY_WITH_TIMEOUT(!showing(nodes = tree(), u"check box"_s, u"판매"_s).isEmpty(), 15000);
        QCOMPARE(unnamed(nodes), QStringList());
        // A product's item holds its parts.
        qsizetype first = -1;
        for (qsizetype k = 0; k < nodes.size() && first < 0; ++k)
            if (nodes[k].role == u"list item"_s && nodes[k].has(u"showing"_s))
                first = k;
        QVERIFY(first >= 0);
        QStringList parts;
        for (const Node &p : childrenOf(nodes, first))
            parts << p.role + u':' + p.name;
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], u"text:값"_s);
        QCOMPARE(parts[1], u"check box:판매"_s);
        QVERIFY(parts[2].startsWith(u"push button:세일"_s));
        QCOMPARE(parts[3], u"push button:고치기"_s);
        QVERIFY(childrenOf(nodes, first)[0].value.endsWith(u"원"_s));
        const bool inStock = childrenOf(nodes, first)[1].has(u"checked"_s);

        // The keyboard alone: from the search field, Tab reaches the list (its first product's price),
        // → its switch, Space turns it.
        QCOMPARE(atspi({u"focus"_s, u"text"_s, u""_s}), 0); // the search field, first of the texts
        std::optional<Node> at;
        for (int tab = 0; tab < 6; ++tab) {
            QVERIFY(key(u"Tab"_s));
            QTest::qWait(200);
            at = focused(tree());
            if (at && at->role == u"text"_s && at->name == u"값"_s)
                break;
        }
        QVERIFY2(at && at->name == u"값"_s, at ? qPrintable(at->role + u' ' + at->name) : "nothing focused");
        QVERIFY(key(u"Right"_s));
        QTRY_VERIFY_WITH_TIMEOUT((at = focused(tree())) && at->role == u"check box"_s, 5000);
        QDir().mkpath(QStringLiteral(TOLVANE_SCREENSHOT_DIR));
        xwin::grab(_rig.x.x, _rig.window).save(QStringLiteral(TOLVANE_SCREENSHOT_DIR "/program-products-keyboard.png"));
        QVERIFY(key(u"space"_s));
        QTRY_VERIFY_WITH_TIMEOUT(showing(tree(), u"check box"_s, u"판매"_s).value(0).has(u"checked"_s) != inStock,
                                 10000);
        QVERIFY(key(u"space"_s)); // and back
        QTRY_VERIFY_WITH_TIMEOUT(showing(tree(), u"check box"_s, u"판매"_s).value(0).has(u"checked"_s) == inStock,
                                 10000);
    }

    void settingsScreen() {
        openScreen(u"설정"_s);
        QList<Node> nodes;
        QTRY_VERIFY_WITH_TIMEOUT(!showing(nodes = tree(), u"check box"_s, u"말로도 알리기"_s).isEmpty(), 15000);
        QCOMPARE(unnamed(nodes), QStringList());
        QVERIFY(!showing(nodes, u"slider"_s, u"소리 크기"_s).isEmpty());
        const QList<Node> rings = showing(nodes, u"radio button"_s, u"5번"_s);
        QCOMPARE(rings.size(), 1);
        QVERIFY(rings.first().has(u"checked"_s));
        // Space turns a switch that holds the keyboard; its state follows.
        const bool speak = showing(nodes, u"check box"_s, u"말로도 알리기"_s).first().has(u"checked"_s);
        QCOMPARE(atspi({u"focus"_s, u"check box"_s, u"말로도 알리기"_s}), 0);
        QVERIFY(key(u"space"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            showing(tree(), u"check box"_s, u"말로도 알리기"_s).value(0).has(u"checked"_s) != speak, 5000);
        QVERIFY(key(u"space"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            showing(tree(), u"check box"_s, u"말로도 알리기"_s).value(0).has(u"checked"_s) == speak, 5000);
    }

    // The service cannot be reached: the orders screen's bar that says so is an alert, read out.
    void cantWatchIsAnAlert() {
        openScreen(u"주문"_s);
        _rig.faults(R"({"drop":1})");
        QTRY_VERIFY_WITH_TIMEOUT(!showing(tree(), u"alert"_s, u"새 주문을 못 받고 있어요. 인터넷"_s).isEmpty(), 20000);
        _rig.faults("{}");
        QTRY_VERIFY_WITH_TIMEOUT(showing(tree(), u"alert"_s, u"새 주문을 못 받고 있어요. 인터넷"_s).isEmpty(), 20000);
    }
};

QTEST_GUILESS_MAIN(AccessibilityProgram)
#include "tst_accessibility_program.moc"
