#include "Measure.h"

#include <QElapsedTimer>

#include <algorithm>

int runsAt(int size)
{
    return size >= 1000000 ? 3 : size >= 100000 ? 5 : 9;
}

double millisecondsOf(const std::function<void()> &op)
{
    QElapsedTimer timer;
    timer.start();
    op();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double medianOf(int size, const std::function<void()> &prepare, const std::function<void()> &op,
                const std::function<void()> &check)
{
    std::vector<double> times;
    for (int run = 0; run < runsAt(size); ++run) {
        prepare();
        times.push_back(millisecondsOf(op));
        check();
    }
    return median(times);
}
