#pragma once
// A printing service for tests: records every job and answers it when the test says, or at once
// with `answer`. Header-only.

#include "services/PrintQueue.h"

#include <QTimer>

#include <functional>
#include <optional>

class FakePrinting final : public Printing {
public:
    struct Out {
        Job job;
        std::function<void(QString)> done;
    };
    QList<Out> jobs;
    std::optional<QString> answer; // answer every job at once with this (empty: taken)
    QStringList names = {QStringLiteral("영수증 프린터")};

    void print(Job job, std::function<void(QString)> done) override {
        jobs << Out{job, done};
        if (answer)
            QTimer::singleShot(0, [done, a = *answer] { done(a); });
    }
    void printers(std::function<void(QStringList)> done) override {
        QTimer::singleShot(0, [done, n = names] { done(n); });
    }
    QList<qint64> ids() const {
        QList<qint64> out;
        for (const auto &j : jobs)
            out << j.job.order.id;
        return out;
    }
};
