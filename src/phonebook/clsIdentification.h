#pragma once

#include "PhoneBookStore.h"
#include "clsCaller.h"
#include "iNameLookup.h"

#include <QTimer>

#include <functional>

// How the phone book reaches the network: a client asks the server and sends it new names; the
// server broadcasts every stored name. Installed by the network layer.
class iPhoneBookNetwork
{
public:
    virtual ~iPhoneBookNetwork() = default;
    virtual void RequestCallerInfo(const QString& pStrPhoneNo) = 0;
    virtual void NewCallerInfo(const clsCaller& pClsCaller) = 0;
    virtual void BroadcastCallerInformation(const clsCaller& pClsCaller) = 0;
};

// The phone book: numbers to names, kept in file order with first-match lookup, read from the
// phone book file at start and written back at release when anything changed. On a network
// client it keeps nothing: lookups and names go to the server.
//
// Numbers and names are kept without TAB, CR or LF (each becomes a space): they would split or
// shift the file's lines. A number or name longer than a call record keeps is cut (and logged),
// and the book takes a bounded number of entries: names from peers cannot fill memory or disk.
// Lines are read with any line end and written with CR LF. A save writes a new file and renames
// it over the old one, so a failed save leaves the old phone book whole; a file that held text
// but no readable entry is moved aside before a save, never overwritten.
//
// Where the settings name a home country (CountryCode), a number that is not in the book as it is
// asked for is looked for once more in its one written form (PhoneNumbers::Canonical), the form in
// which imported contacts are stored; wherever the first lookup finds a name, it decides. Without
// a home country numbers match exactly.
class clsIdentification : public iNameLookup
{
public:
    inline static const QString kSaveReport = QStringLiteral("Identification:SaveData");

    // Reads the file unless this is a network client.
    clsIdentification();
    // Saves the file when it changed.
    ~clsIdentification() override;
    clsIdentification(const clsIdentification&) = delete;
    clsIdentification& operator=(const clsIdentification&) = delete;

    QString Info(const QString& pStrId) override;
    void SetInfo(const QString& pStrId, const QString& pStrText);

    // Told of every stored name (the monitor's CallerInfoChanged).
    void SetChangedHandler(std::function<void(const clsCaller&)> handler) { m_changed = std::move(handler); }
    void SetNetwork(iPhoneBookNetwork* network) { m_network = network; }

    // A number as the book keeps and looks it up (others that match numbers, the block list, start
    // from the same text).
    static QString LookupText(const QString& number) { return storedText(number); }

    bool Changed() const { return m_isChanged; }
    qsizetype RowCount() const { return m_book.size(); }
    // The entries in book order, for the contacts export and import.
    QString NumberAt(qsizetype row) const { return m_book.number(row).toString(); }
    QString NameAt(qsizetype row) const { return m_book.name(row).toString(); }
    // Whether the row is the one found for its number (not hidden behind an earlier one).
    bool IsFound(qsizetype row) const { return m_book.find(m_book.number(row)) == row; }
    // Whether a new number would not be stored (SetMaxEntries).
    bool IsFull() const;
    // A network client keeps no book: its names are the server's.
    static bool IsLocal();
    // The pause between save retries (2000 ms).
    static void SetRetryDelay(int milliseconds);
    // How soon after the first unsaved change the file is written (2000 ms), for books made after
    // the call.
    static void SetSaveDelay(int milliseconds);
    // The most entries the book takes (1,000,000); a new number past it is not stored (logged once).
    static void SetMaxEntries(qsizetype entries);
    // How soon a save that failed while running is tried again (30000 ms, as the calls file does).
    static void SetFailedSaveRetry(int milliseconds);

    // Writes the file now if it changed, with the retries (also done at release). A change is
    // also saved on its own at most a moment after the first unsaved change, however many follow,
    // trying once; a save that failed so is tried again a while later until one succeeds.
    void Save();

private:
    void ReadData();
    void SaveData(bool pBolRetry);
    void changed();
    static QString storedText(const QString& text);
    static QString asideName(const QString& path);

    PhoneBookStore m_book;
    bool m_isChanged = false;
    bool m_fullLogged = false;
    QString m_unreadFile; // a non-empty file that gave no entry: kept, not overwritten
    QTimer m_saveTimer;
    QTimer m_retryTimer;
    std::function<void(const clsCaller&)> m_changed;
    iPhoneBookNetwork* m_network = nullptr;
};
