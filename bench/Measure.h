#pragma once

#include <QString>

#include <functional>
#include <vector>

// How many timed runs a case gets at a size: fewer at the heavy sizes.
int runsAt(int size);

// The time of one run of op, in milliseconds.
double millisecondsOf(const std::function<void()> &op);

double median(std::vector<double> values);

// The median of runsAt(size) runs of op, in milliseconds. prepare runs
// untimed before each run and check untimed after it.
double medianOf(int size, const std::function<void()> &prepare, const std::function<void()> &op,
                const std::function<void()> &check);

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
