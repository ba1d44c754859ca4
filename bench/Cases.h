#pragma once

#include "bench/Measure.h"

#include <QString>

#include <vector>

class GeneratedCatalogue;

// The cases at one size, over a program folder that holds the catalogue's
// files (ending with a separator). Each appends its lines to figures and
// throws BenchError when a result is wrong.

// Tree files into nodes; the loaded tree into the tree control; saveTree.
void runTreeCases(const GeneratedCatalogue &catalogue, const QString &folder,
                  std::vector<Figure> &figures);

// A backup of the catalogue (its own copy of the data file, both tree files,
// synced), against the three files copied as they are.
void runBackupCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures);

// Clicks, adds and a delete in the running program's windows.
void runWindowCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures);

// A CSV file of logins, one for each node, imported into the catalogue,
// against the same rows inserted with one prepared statement in one
// transaction and the tree saved once.
void runImportCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures);

// Start-up to the first painted frame, with the peak memory and the shared
// objects loaded then, each launch a fresh process, against the floor of
// start-up (orvanta_floor) and a straightforward Qt version of the program
// (orvanta_straightforward).
void runStartupCases(const GeneratedCatalogue &catalogue, const QString &folder,
                     std::vector<Figure> &figures);

// The export to CSV, without the passwords, against the same bytes written
// from one query.
void runExportCases(const GeneratedCatalogue &catalogue, const QString &folder,
                    std::vector<Figure> &figures);
