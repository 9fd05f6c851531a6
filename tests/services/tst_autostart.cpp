// Starting with the computer, against a temporary XDG_CONFIG_HOME: turning it on writes an
// autostart entry that desktop-file-validate accepts and whose Exec starts this program; turning it
// off removes the entry; an entry removed or hidden by hand reads as off; arguments are quoted as
// the desktop entry format wants.

#include "services/Autostart.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The Exec value read back as the desktop reads it: the string escapes first (\\ → \), then the
// quoting (\" → ", \$ → $, \` → `, \\ → \ inside double quotes).
QString execArgument(const QString &value) {
    QString unescaped;
    for (qsizetype k = 0; k < value.size(); ++k) {
        if (value[k] == u'\\' && k + 1 < value.size() && value[k + 1] == u'\\') {
            unescaped += u'\\';
            ++k;
        } else {
            unescaped += value[k];
        }
    }
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    if (!unescaped.startsWith(u'"'))
        return unescaped;
    QString out;
    for (qsizetype k = 1; k + 1 < unescaped.size(); ++k) {
        if (unescaped[k] == u'\\' && k + 2 < unescaped.size())
            ++k;
        out += unescaped[k];
    }
    return out;
}

QString execLine(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

    QTemporaryDir _config;

private Q_SLOTS:
    void init() {
        QVERIFY(_config.isValid());
        qputenv("XDG_CONFIG_HOME", _config.path().toUtf8());
        QFile::remove(autostart::entryPath());
    }

    void onWritesAnEntryThatStartsThisProgram() {
        QCOMPARE(autostart::entryPath(), _config.path() + u"/autostart/tolvane.desktop"_s);
        QVERIFY(!autostart::enabled());
        QString why;
        QVERIFY2(autostart::setEnabled(true, &why), qPrintable(why));
        QVERIFY(QFile::exists(autostart::entryPath()));
        QVERIFY(autostart::enabled());
        const QString exe = execArgument(execLine(autostart::entryPath()));
        QCOMPARE(exe, QCoreApplication::applicationFilePath());
        QVERIFY(QFileInfo(exe).isExecutable());

        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (package desktop-file-utils)");
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {autostart::entryPath()});
        QVERIFY(check.waitForFinished(10000));
        QVERIFY2(check.exitCode() == 0, check.readAll().constData());
    }

    void offRemovesItAndAHandRemovedEntryReadsOff() {
        QVERIFY(autostart::setEnabled(true));
        QVERIFY(autostart::setEnabled(false));
        QVERIFY(!QFile::exists(autostart::entryPath()));
        QVERIFY(!autostart::enabled());
        QVERIFY(autostart::setEnabled(false)); // nothing to remove is fine
        // Removed by hand.
        QVERIFY(autostart::setEnabled(true));
        QVERIFY(QFile::remove(autostart::entryPath()));
        QVERIFY(!autostart::enabled());
        // Hidden by the desktop's own settings.
        QVERIFY(autostart::setEnabled(true));
        QFile entry(autostart::entryPath());
        QVERIFY(entry.open(QIODevice::Append));
        entry.write("Hidden=true\n");
        entry.close();
        QVERIFY(!autostart::enabled());
        // On again writes a fresh entry.
        QVERIFY(autostart::setEnabled(true));
        QVERIFY(autostart::enabled());
    }

    void quoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"/usr/bin/tolvane"_s << u"/usr/bin/tolvane"_s;
        QTest::newRow("a space") << u"/home/kim lee/bin/tolvane"_s << u"\"/home/kim lee/bin/tolvane\""_s;
        QTest::newRow("a dollar") << u"/opt/a$b/tolvane"_s << u"\"/opt/a\\\\$b/tolvane\""_s;
        QTest::newRow("a backslash") << u"/opt/a\\b/tolvane"_s << u"\"/opt/a\\\\\\\\b/tolvane\""_s;
        QTest::newRow("Hangul") << u"/home/사장님/tolvane"_s << u"/home/사장님/tolvane"_s;
        QTest::newRow("a percent sign") << u"/opt/100%/tolvane"_s << u"/opt/100%%/tolvane"_s;
    }
    void quoting() {
        QFETCH(QString, path);
        QFETCH(QString, written);
        QCOMPARE(autostart::execQuoted(path), written);
        QCOMPARE(execArgument(written), path);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
