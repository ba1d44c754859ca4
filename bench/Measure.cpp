/*
 * Times two paths in turn and gives the median of each, which one slow run cannot drag along as it
 * would a mean.
 */
#include "bench/Measure.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

int runsAt(int size)
{
    // The counts are odd, so a median over them is a time that was really measured.
    return size >= 1000000 ? 7 : size >= 100000 ? 15 : 31;
}

double millisecondsOf(const std::function<void()> &op)
{
    // What came before may have left events, repaints above all: they are
    // handled first, so that they are not charged to op.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    op();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // values must not be empty. Sorted values 1, 3, 4 give 3; 1, 2, 3, 4 give 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::pair<double, double> medians(int size, const Timed &ours, const Timed &baseline)
{
    std::vector<double> ourTimes;
    std::vector<double> baselineTimes;
    const auto runOnce = [](const Timed &timed, std::vector<double> &times) {
        // prepare and check may be left empty; calling an empty std::function would throw.
        if (timed.prepare)
            timed.prepare();
        times.push_back(millisecondsOf(timed.op));
        if (timed.check)
            timed.check();
    };
    for (int run = 0; run < runsAt(size); ++run) {
        runOnce(ours, ourTimes);
        runOnce(baseline, baselineTimes);
    }
    return {median(ourTimes), median(baselineTimes)};
}
