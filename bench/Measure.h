#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// How many timed runs a case gets at a size: fewer at the heavy sizes.
int runsAt(int size);

// The time of one run of op, in milliseconds, once the events waiting
// before it are handled.
double millisecondsOf(const std::function<void()> &op);

double median(std::vector<double> values);

// One timed path: prepare runs untimed before each run of op, check untimed
// after it.
struct Timed
{
    std::function<void()> prepare;
    std::function<void()> op;
    std::function<void()> check;
};

// The median times of runsAt(size) runs of ours and of the baseline, taken
// in turn, so that both meet the machine in the same state.
std::pair<double, double> medians(int size, const Timed &ours, const Timed &baseline);

// One line of the table: our figure and the baseline's, measured in the
// same run.
struct Figure
{
    QString name;
    int size;
    double ours;
    double baseline;
    QString unit;
};
