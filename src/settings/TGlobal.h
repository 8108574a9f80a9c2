#pragma once
#include <QString>
#include <vector>

// The workstation settings: one text field per key of the ini file beside the program.
// One instance, GlobalSettings, lives for the whole run; windows change a field and call saveSettings().
class TGlobal {
public:
    TGlobal();   // sets the ini path, the local address, and loads every key
    ~TGlobal();  // saves once more; an error here is swallowed, the run is over

    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    void loadSettings();
    // Writes, over the file as it stands (under its lock), the keys whose field differs from what this
    // program last loaded or saved, and any key the file lacks; a key another counter changed meanwhile
    // and this program did not stays as that counter wrote it, in the file; the field keeps what this
    // program shows. Throws AppError "Unable to write to <path>"; the changed keys then go with the next
    // save. A value the file cannot hold (a line break or a NUL) is never kept: the field goes back to
    // what it held at the last load or save, the file is written without it, and AppError names the key
    // afterwards. The next save works.
    void saveSettings();

    const QString& iniPath() const { return m_iniPath; }
    const QString& localAddress() const { return m_localAddress; }

    struct Key {
        const char* name;
        const char* defaultValue;
        QString TGlobal::*field;
    };
    // The keys in file order.
    static const std::vector<Key>& keys();

    // Text of the last IPv4 address of this computer's network interfaces; empty when there is none.
    static QString localIpAddress();

    // ---- The settings the program reads as numbers or flags, read from their texts, which stay what
    // the ini file holds.
    // Decimal places of amounts: 1 to 3 for "1" to "3"; 0 for any other text, which rounds up to whole yuan.
    int amountDecimals() const { return amountDecimals(s_xsd); }
    static int amountDecimals(const QString& text);
    bool askToPrintAfterSave() const { return s_dyts == yes(); }  // s_dyts
    bool loadNextAfterSave() const { return s_next == yes(); }    // s_next
    void setLoadNextAfterSave(bool on) { s_next = on ? yes() : no(); }
    bool keepEntriesAfterSave() const { return ss_bl == yes(); }  // ss_bl
    void setKeepEntriesAfterSave(bool on) { ss_bl = on ? yes() : no(); }
    bool operatorChoiceOpen() const { return strall == QLatin1String("1"); }  // strall
    bool textMessagesOn() const { return strfdxr == QLatin1String("Y"); }     // strfdxr
    void setTextMessagesOn(bool on) { strfdxr = on ? QStringLiteral("Y") : QStringLiteral("N"); }

    // The texts of the settings' own yes and no.
    static QString yes() { return QStringLiteral("是"); }
    static QString no() { return QStringLiteral("否"); }

    // ---- The keys, one field each, in file order.

    QString server_name;     // server address shown in the login dialog's hidden server field
    QString strfd;           // unused; kept for the file
    QString strlab1;         // unused; kept for the file
    QString strlab2;         // unused; kept for the file
    QString strlab3;         // unused; kept for the file
    QString strlab4;         // unused; kept for the file
    QString strlab5;         // unused; kept for the file
    QString strjfz;          // points rate 1 of the other settings' hidden fields
    QString stryjezjf;       // unused; kept for the file
    QString strjfz2;         // points rate 2 of the other settings' hidden fields
    QString strjfz3;         // points rate 3 of the other settings' hidden fields
    QString strqy_dy;        // unused; kept for the file
    QString strfdxr;         // "Y": text messages on (hidden switch of the other settings)
    QString strdxgg;         // signature of text messages (hidden field of the other settings)
    QString icom;            // port number of the text-message modem (hidden field of the other settings)
    QString strdxnr;         // unused; kept for the file
    QString strall;          // "1": the bill windows' operator filters and choice are open; set by every login that finds its operator
    QString str_sfyr;        // collector chosen in the last saved bill
    QString str_czyr;        // operator chosen in the last saved bill
    QString strjysdj;        // water price of the last saved bill
    QString strjyddj;        // electricity price of the last saved bill
    QString strdybtr;        // receipt title printed in the header of receipts
    QString strdywz;         // last choice of the print-choice dialog, "1" to "5"
    QString strfsk;          // hidden field of the other settings
    QString strjbz;          // remark of the last saved bill
    QString strjysdj2;       // property-fee months of the last saved bill
    QString strjyddj2;       // price of electricity meter 2 of the last saved bill
    QString strjyddj3;       // price of electricity meter 3 of the last saved bill
    QString strjyddj4;       // price of electricity meter 4 of the last saved bill
    QString strjyddj5;       // price of electricity meter 5 of the last saved bill
    QString strjsh1;         // loss of water meter 1 of the last saved bill
    QString strjsh2;         // loss of water meter 2 of the last saved bill
    QString strjsh3;         // loss of electricity meter 1 of the last saved bill
    QString strjsh4;         // loss of electricity meter 2 of the last saved bill
    QString strjsh5;         // loss of electricity meter 3 of the last saved bill
    QString strjsh6;         // loss of electricity meter 4 of the last saved bill
    QString strjsh7;         // loss of electricity meter 5 of the last saved bill
    QString strautopath;     // folder of the automatic backup at exit; empty becomes the program folder + "backup" at start
    QString strjczy;         // operator code of the last login attempt, proposed by the login dialog
    QString strdtzd;         // notice title printed in the header of notices
    QString s_xzlx;          // charge type chosen last in the charge entry
    QString s_dyts;          // "是": ask which receipt to print after a bill is saved (askToPrintAfterSave)
    QString s_next;          // "是": after saving a new bill, load the next household (loadNextAfterSave)
    QString s_xsd;           // decimal places of amounts, "0" to "3" (amountDecimals)
    QString ss_kxnr1;        // internal name of further charge 1 of the last saved bill
    QString ss_kxlb1;        // name of further charge 1 of the last saved bill
    QString ss_je1;          // amount of further charge 1 of the last saved bill
    QString ss_kxnr2;        // internal name of further charge 2 of the last saved bill
    QString ss_kxlb2;        // name of further charge 2 of the last saved bill
    QString ss_je2;          // amount of further charge 2 of the last saved bill
    QString ss_kxnr3;        // internal name of further charge 3 of the last saved bill
    QString ss_kxlb3;        // name of further charge 3 of the last saved bill
    QString ss_je3;          // amount of further charge 3 of the last saved bill
    QString ss_kxnr4;        // internal name of further charge 4 of the last saved bill
    QString ss_kxlb4;        // name of further charge 4 of the last saved bill
    QString ss_je4;          // amount of further charge 4 of the last saved bill
    QString ss_bl;           // "是": the charge entry keeps the further charges and notes after a save (keepEntriesAfterSave)
    QString ss_sbzsm;        // water note of the last saved bill
    QString ss_dbzsm;        // electricity note of the last saved bill
    QString ss_fwbzsm;       // unused; kept for the file
    QString ss_xmbzsm1;      // note of further charge 1 of the last saved bill
    QString ss_xmbzsm2;      // note of further charge 2 of the last saved bill
    QString ss_xmbzsm3;      // note of further charge 3 of the last saved bill
    QString ss_xmbzsm4;      // note of further charge 4 of the last saved bill
    QString ss_xmbzsm5;      // unused; kept for the file
    QString ss_wybzsm;       // property-fee note of the last saved bill

private:
    QString m_iniPath;
    QString m_localAddress;
    std::vector<QString> m_kept;  // every field as last loaded or saved, in key order: what this program has not changed
};

extern TGlobal* GlobalSettings;
