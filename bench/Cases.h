#pragma once

#include "Measure.h"

#include <QString>

#include <vector>

class GeneratedCatalogue;

// The cases at one size, over a program folder that holds the catalogue's
// files (ending with a separator). Each appends its lines to figures and
// throws BenchError when a result is wrong.

// Tree files into nodes; the loaded tree into the tree control; saveTree.
// fillMs: the tree control baseline, which the start-up case builds on.
void runTreeCases(const GeneratedCatalogue &catalogue, const QString &folder,
                  std::vector<Figure> &figures, double &fillMs);

// Clicks, adds and a delete in the running program's windows.
void runWindowCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures);

// Start-up to the first painted frame and the peak memory after it, each
// run in a fresh process. fillMs is the tree control baseline at this size.
void runStartupCases(const GeneratedCatalogue &catalogue, const QString &folder, double fillMs,
                     std::vector<Figure> &figures);
