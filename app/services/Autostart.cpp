/*
 * Keeps a per-user entry that starts this program at sign-in, using whichever of three variants
 * the build selects: a registry value on Windows, a launch agent on macOS, a desktop file
 * elsewhere. The two file variants build their text around program() and hand it to writeFile.
 * Nothing is cached between calls, and turning off an entry that does not exist succeeds.
 */
#include "Autostart.h"

#include "config/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace autostart {

namespace {

#if defined(Q_OS_WIN)
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
#endif

// QSaveFile writes to a temporary file and replaces `path` only at commit(), so a failed write
// leaves an earlier entry as it was. A folder that could not be made shows up as a failed open.
bool writeFile(const QString &path, const QByteArray &bytes, QString *why) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString program() { return QCoreApplication::applicationFilePath(); }

QString execQuoted(const QString &arg) {
    // An argument with a reserved character is quoted. Inside the quotes ", `, $ and \ take a
    // backslash; the entry's string escaping (read first) doubles every backslash written.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs the quotes, or it would vanish from the command line.
    bool needs = arg.isEmpty();
    for (const QChar c : arg)
        needs = needs || reserved.contains(c);
    // A percent sign starts a field code in Exec but does not by itself call for quotes: /opt/a%b
    // becomes /opt/a%%b, while /opt/a% b, which has a space, becomes "/opt/a%% b".
    if (!needs)
        return QString(arg).replace(u'%', QStringLiteral("%%")); // %% is a literal percent sign
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$')
            out += QStringLiteral("\\\\") + c; // \\" in the file: \" once read
        else if (c == u'\\')
            out += QStringLiteral("\\\\\\\\"); // four: one backslash in the argument
        else if (c == u'%')
            out += QStringLiteral("%%");
        else
            out += c;
    }
    return out + u'"';
}

QString desktopEntry(const QString &exe) {
    // The three values go in through one arg() call, which does not search inserted text for
    // placeholders. With chained calls, a path holding %2, written here as %%2, would have the
    // product name put into it.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Pindumart Owner\n"
                          "Name[ko]=%2\n"
                          "Comment=Ready to take orders as soon as the computer is on\n"
                          "Comment[ko]=아침에 켜기만 하면 주문을 받을 준비가 됩니다.\n"
                          "Exec=%1\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execQuoted(exe), config::productName(), config::appName());
}

#if defined(Q_OS_WIN)

QString entryPath() { return runKey + u'\\' + config::appName(); }

// Tells only that the value exists, not which program path it holds.
bool enabled() { return QSettings(runKey, QSettings::NativeFormat).contains(config::appName()); }

bool setEnabled(bool on, QString *why) {
    QSettings run(runKey, QSettings::NativeFormat);
    // The quotes keep a path with spaces, such as one under C:\Program Files, together as one
    // program name.
    if (on)
        run.setValue(config::appName(), u'"' + QDir::toNativeSeparators(program()) + u'"');
    else
        run.remove(config::appName());
    // The status is read after sync(), so a failure of the change or of the flush reaches the
    // caller.
    run.sync();
    if (run.status() != QSettings::NoError) {
        if (why)
            *why = QStringLiteral("레지스트리에 쓸 수 없어요.");
        return false;
    }
    return true;
}

#elif defined(Q_OS_MACOS)

QString entryPath() { return QDir::homePath() + QStringLiteral("/Library/LaunchAgents/com.pindumart.tolvane.plist"); }

bool enabled() { return QFileInfo::exists(entryPath()); }

bool setEnabled(bool on, QString *why) {
    if (!on) {
        if (QFile::exists(entryPath()) && !QFile::remove(entryPath())) {
            if (why)
                *why = QStringLiteral("시작 항목을 지울 수 없어요.");
            return false;
        }
        return true;
    }
    // The path is placed inside XML, so a folder named A&B has to be written as A&amp;B for the
    // plist to parse.
    QString exe = program().toHtmlEscaped();
    const QString plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                         "<plist version=\"1.0\"><dict>\n"
                                         "<key>Label</key><string>com.pindumart.tolvane</string>\n"
                                         "<key>ProgramArguments</key><array><string>%1</string></array>\n"
                                         "<key>RunAtLoad</key><true/>\n"
                                         "</dict></plist>\n")
                              .arg(exe);
    // Only the file is written; launchd is not asked to load it, so the change takes effect at the
    // next sign-in.
    return writeFile(entryPath(), plist.toUtf8(), why);
}

#else

QString entryPath() {
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || QDir::isRelativePath(folder)) // the XDG base directories ignore a relative one
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/autostart/") + config::appName() + QStringLiteral(".desktop");
}

bool enabled() {
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    // An entry the desktop was told to skip counts as off.
    for (const QByteArray &line : entry.readAll().split('\n')) {
        // Trimming lets a line that ends in a carriage return still match.
        const QByteArray l = line.trimmed();
        if (l == "Hidden=true" || l == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool setEnabled(bool on, QString *why) {
    if (!on) {
        if (QFile::exists(entryPath()) && !QFile::remove(entryPath())) {
            if (why)
                *why = QStringLiteral("시작 항목을 지울 수 없어요.");
            return false;
        }
        return true;
    }
    // The whole entry is replaced by one with autostart enabled and no Hidden line, so an entry
    // the desktop had switched off reads as on again.
    return writeFile(entryPath(), desktopEntry(program()).toUtf8(), why);
}

#endif

} // namespace autostart
