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
    // Writes every key in file order; throws AppError "Unable to write to <path>", or before writing
    // anything when a value holds a line break or a NUL.
    void saveSettings() const;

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

    QString server_name;
    QString strfd;
    QString strlab1;
    QString strlab2;
    QString strlab3;
    QString strlab4;
    QString strlab5;
    QString strjfz;
    QString stryjezjf;
    QString strjfz2;
    QString strjfz3;
    QString strqy_dy;
    QString strfdxr;
    QString strdxgg;
    QString icom;
    QString strdxnr;
    QString strall;
    QString str_sfyr;
    QString str_czyr;
    QString strjysdj;
    QString strjyddj;
    QString strdybtr;
    QString strdywz;
    QString strfsk;
    QString strjbz;
    QString strjysdj2;
    QString strjyddj2;
    QString strjyddj3;
    QString strjyddj4;
    QString strjyddj5;
    QString strjsh1;
    QString strjsh2;
    QString strjsh3;
    QString strjsh4;
    QString strjsh5;
    QString strjsh6;
    QString strjsh7;
    QString strautopath;
    QString strjczy;
    QString strdtzd;
    QString s_xzlx;
    QString s_dyts;
    QString s_next;
    QString s_xsd;
    QString ss_kxnr1;
    QString ss_kxlb1;
    QString ss_je1;
    QString ss_kxnr2;
    QString ss_kxlb2;
    QString ss_je2;
    QString ss_kxnr3;
    QString ss_kxlb3;
    QString ss_je3;
    QString ss_kxnr4;
    QString ss_kxlb4;
    QString ss_je4;
    QString ss_bl;
    QString ss_sbzsm;
    QString ss_dbzsm;
    QString ss_fwbzsm;
    QString ss_xmbzsm1;
    QString ss_xmbzsm2;
    QString ss_xmbzsm3;
    QString ss_xmbzsm4;
    QString ss_xmbzsm5;
    QString ss_wybzsm;

private:
    QString m_iniPath;
    QString m_localAddress;
};

extern TGlobal* GlobalSettings;
