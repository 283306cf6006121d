#pragma once

#include "modLog.h"

#include <QString>

#include <cstdio>

// The benchmarks' one way of printing a figure: its name, value and unit, the goal and whether it
// was met, one line each, flushed at once so that a long run shows its progress.
inline void figure(const char* name, double value, const char* unit, const char* goal, bool ok)
{
    std::printf("%-44s %11.3f %-5s %14s  %s\n", name, value, unit, goal, ok ? "ok" : "short");
    std::fflush(stdout);
}

// A figure without a goal.
inline void info(const char* name, double value, const char* unit)
{
    std::printf("%-44s %11.3f %-5s %14s  -\n", name, value, unit, "-");
    std::fflush(stdout);
}

// Error reports on standard error, no message boxes: a benchmark runs without anyone to answer them.
class SilentPresenter : public iMessagePresenter
{
public:
    void ShowErrorReport(const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void ShowMessage(const QString&, int, const QString&, const QString&, int) override {}
};
