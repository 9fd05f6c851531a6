// What a day-long program frees goes back to the system: large blocks, freed while blocks made after
// each of them are kept, and after an even larger block was freed, leave nothing resident behind.

#include "LongRunMemory.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

qint64 residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

class TestLongRunMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freedLargeBlocksLeaveNothingResident() {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("the setting is for glibc's allocator");
#endif
        QVERIFY(longRun::giveFreedMemoryBack());
        constexpr size_t large = 512 * 1024;
        constexpr int count = 64; // 32 MiB in all
        volatile unsigned char seen = 0;

        // A large block freed first: glibc would take its size as the least that gets a mapping.
        auto *first = static_cast<unsigned char *>(std::malloc(8 * 1024 * 1024));
        std::memset(first, 1, 8 * 1024 * 1024);
        seen = seen + first[12345];
        std::free(first);

        const qint64 before = residentKiB();
        QVERIFY(before > 0);
        std::vector<unsigned char *> blocks, kept;
        for (int i = 0; i < count; ++i) {
            blocks.push_back(static_cast<unsigned char *>(std::malloc(large)));
            std::memset(blocks.back(), 2, large);
            // Something kept after it, of a size that no free block serves (left untouched: its pages
            // are not made resident).
            kept.push_back(static_cast<unsigned char *>(std::malloc(100 * 1024)));
            seen = seen + blocks.back()[large - 1];
        }
        const qint64 used = residentKiB();
        for (unsigned char *b : blocks)
            std::free(b);
        const qint64 after = residentKiB();
        for (unsigned char *k : kept)
            std::free(k);

        QVERIFY2(used - before >= 30 * 1024,
                 qPrintable(QStringLiteral("the blocks made %1 KiB resident").arg(used - before)));
        QVERIFY2(after - before < 2 * 1024,
                 qPrintable(QStringLiteral("%1 KiB still resident after the blocks were freed").arg(after - before)));
        QVERIFY(seen != 0);
    }
};

QTEST_GUILESS_MAIN(TestLongRunMemory)
#include "tst_longrunmemory.moc"
