#pragma once

#include "iCallTable.h"

// The call table of the headless monitor: its rows and names are log lines, so that an admin (or
// a test) watching a server or client without a display sees what a call table would show.
class ConsoleCallTable : public iCallTable
{
public:
    bool Exists() const override { return m_exists; }
    void Create() override { m_exists = true; }
    void MakeVisible() override {}
    void RestoreAndRaise() override {}
    void Unload() override { m_exists = false; }
    void AddRecord(const clsCallInfo& record) override;
    void NewCallerInformation(const clsCaller& caller) override;

    // "in 0301234567 (Anna Berg) to 100 (): Call finished"
    static QString RowText(const clsCallInfo& record);

private:
    bool m_exists = false;
};
