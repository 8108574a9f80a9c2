/*
 * Holds the workstation settings as one QString field per ini key, all driven by one table of key
 * name, default text and member pointer. Loading walks the table, reads each key from the settings
 * section with its default as fallback, and records the value in m_kept. Saving compares each
 * field with m_kept, writes only changed or missing keys inside IniFile::update, then refreshes
 * m_kept. The constructor loads first, because saveSettings indexes m_kept by table position and
 * needs it as long as the table.
 */
#include "settings/TGlobal.h"

#include "common/AppError.h"
#include "common/AppPaths.h"
#include "settings/IniFile.h"

#include <QHostAddress>
#include <QStringList>
#include <QNetworkInterface>

// Starts null; nothing in this file assigns it.
TGlobal* GlobalSettings = nullptr;

namespace {
// Read under one spelling and written under the other; section names match without regard to case.
const QString kReadSection = QStringLiteral("virev");
// Both constants name the same section, because section names match without regard to case.
const QString kWriteSection = QStringLiteral("Virev");
}

// A row's position in this table is its field's index in m_kept. Adding a key therefore takes a
// field in TGlobal.h and a row here, and nothing else. Defaults are UTF-8 byte strings and are
// converted with fromUtf8 wherever they are used.
const std::vector<TGlobal::Key>& TGlobal::keys()
{
    // A function-local static, built once on the first call and returned by reference, so every
    // caller walks the same rows.
    static const std::vector<Key> table = {
        {"server_name", "127.0.0.1", &TGlobal::server_name},
        {"strfd", "01", &TGlobal::strfd},
        {"strlab1", "", &TGlobal::strlab1},
        {"strlab2", "", &TGlobal::strlab2},
        {"strlab3", "", &TGlobal::strlab3},
        {"strlab4", "", &TGlobal::strlab4},
        {"strlab5", "", &TGlobal::strlab5},
        {"strjfz", "1", &TGlobal::strjfz},
        {"stryjezjf", "1", &TGlobal::stryjezjf},
        {"strjfz2", "1", &TGlobal::strjfz2},
        {"strjfz3", "1", &TGlobal::strjfz3},
        {"strqy_dy", "Y", &TGlobal::strqy_dy},
        {"strfdxr", "N", &TGlobal::strfdxr},
        {"strdxgg", "【物业管理处】", &TGlobal::strdxgg},
        {"icom", "1", &TGlobal::icom},
        {"strdxnr", "", &TGlobal::strdxnr},
        {"strall", "0", &TGlobal::strall},
        {"str_sfyr", "", &TGlobal::str_sfyr},
        {"str_czyr", "", &TGlobal::str_czyr},
        {"strjysdj", "2", &TGlobal::strjysdj},
        {"strjyddj", "0.6", &TGlobal::strjyddj},
        {"strdybtr", "请填写抬头", &TGlobal::strdybtr},
        {"strdywz", "1", &TGlobal::strdywz},
        {"strfsk", "", &TGlobal::strfsk},
        {"strjbz", "", &TGlobal::strjbz},
        {"strjysdj2", "0", &TGlobal::strjysdj2},
        {"strjyddj2", "0", &TGlobal::strjyddj2},
        {"strjyddj3", "0", &TGlobal::strjyddj3},
        {"strjyddj4", "0", &TGlobal::strjyddj4},
        {"strjyddj5", "0", &TGlobal::strjyddj5},
        {"strjsh1", "18", &TGlobal::strjsh1},
        {"strjsh2", "18", &TGlobal::strjsh2},
        {"strjsh3", "", &TGlobal::strjsh3},
        {"strjsh4", "", &TGlobal::strjsh4},
        {"strjsh5", "", &TGlobal::strjsh5},
        {"strjsh6", "", &TGlobal::strjsh6},
        {"strjsh7", "", &TGlobal::strjsh7},
        {"strautopath", "", &TGlobal::strautopath},
        {"strjczy", "admin", &TGlobal::strjczy},
        {"strdtzd", "通知单", &TGlobal::strdtzd},
        {"s_xzlx", "", &TGlobal::s_xzlx},
        {"s_dyts", "是", &TGlobal::s_dyts},
        {"s_next", "否", &TGlobal::s_next},
        {"s_xsd", "2", &TGlobal::s_xsd},
        {"ss_kxnr1", "", &TGlobal::ss_kxnr1},
        {"ss_kxlb1", "", &TGlobal::ss_kxlb1},
        {"ss_je1", "", &TGlobal::ss_je1},
        {"ss_kxnr2", "", &TGlobal::ss_kxnr2},
        {"ss_kxlb2", "", &TGlobal::ss_kxlb2},
        {"ss_je2", "", &TGlobal::ss_je2},
        {"ss_kxnr3", "", &TGlobal::ss_kxnr3},
        {"ss_kxlb3", "", &TGlobal::ss_kxlb3},
        {"ss_je3", "", &TGlobal::ss_je3},
        {"ss_kxnr4", "", &TGlobal::ss_kxnr4},
        {"ss_kxlb4", "", &TGlobal::ss_kxlb4},
        {"ss_je4", "", &TGlobal::ss_je4},
        {"ss_bl", "是", &TGlobal::ss_bl},
        {"ss_sbzsm", "", &TGlobal::ss_sbzsm},
        {"ss_dbzsm", "", &TGlobal::ss_dbzsm},
        {"ss_fwbzsm", "", &TGlobal::ss_fwbzsm},
        {"ss_xmbzsm1", "", &TGlobal::ss_xmbzsm1},
        {"ss_xmbzsm2", "", &TGlobal::ss_xmbzsm2},
        {"ss_xmbzsm3", "", &TGlobal::ss_xmbzsm3},
        {"ss_xmbzsm4", "", &TGlobal::ss_xmbzsm4},
        {"ss_xmbzsm5", "", &TGlobal::ss_xmbzsm5},
        {"ss_wybzsm", "", &TGlobal::ss_wybzsm},
    };
    return table;
}

// loadSettings reads through m_iniPath, so the path must be set before the body runs.
TGlobal::TGlobal()
    : m_iniPath(AppPaths::iniPath())
    , m_localAddress(localIpAddress())
{
    loadSettings();
}

TGlobal::~TGlobal()
{
    // A destructor is noexcept by default, so an AppError leaving it would end the program through
    // std::terminate. A failed final save, including a refused value, is dropped here.
    try {
        saveSettings();
    } catch (...) {
    }
}

// After a load, every field equals its kept copy, so nothing counts as changed until a window
// edits a field.
void TGlobal::loadSettings()
{
    IniFile ini(m_iniPath);
    ini.load();
    // Cleared so that a reload rebuilds m_kept in step with the table instead of appending to it.
    m_kept.clear();
    for (const Key& k : keys()) {
        QString& value = this->*k.field;
        // Key names are ASCII and read with fromLatin1. Defaults may hold Chinese text, which
        // needs fromUtf8. A key absent from the file takes its table default.
        value = ini.value(kReadSection, QString::fromLatin1(k.name), QString::fromUtf8(k.defaultValue));
        m_kept.push_back(value);
    }
}

void TGlobal::saveSettings()
{
    QStringList refused;
    const std::vector<Key>& all = keys();
    for (size_t i = 0; i < all.size(); ++i) {
        QString& value = this->*all[i].field;
        // Runs before the file is touched, so a refused value never reaches it. For example,
        // strjbz set to "a\nb" goes back to its kept text, or to its default if even that could
        // not be held.
        if (!IniFile::canHold(value)) {
            // a bad value left in memory would make every later save fail
            refused << QString::fromLatin1(all[i].name);
            value = IniFile::canHold(m_kept[i]) ? m_kept[i] : QString::fromUtf8(all[i].defaultValue);
        }
    }
    // Another counter shares the file: only what this program changed goes over the file as it stands,
    // so a key the other counter wrote meanwhile stays as it wrote it. A key the file lacks is written
    // too, so that the file always holds every key.
    IniFile::update(m_iniPath, [&](IniFile& ini) {
        // update re-reads the file under its lock, so the checks below see another counter's
        // latest write.
        for (size_t i = 0; i < all.size(); ++i) {
            const QString name = QString::fromLatin1(all[i].name);
            const QString& value = this->*all[i].field;
            // A key is written when this program changed it, or when the file lacks it. Suppose
            // this counter changed strjbz while another counter changed strjysdj. Only strjbz is
            // written, and strjysdj keeps the other counter's value in the file, though this
            // program's field still holds the old one.
            if (value != m_kept[i] || !ini.contains(kReadSection, name))
                ini.setValue(kWriteSection, name, value);
        }
    });
    // Reached only if update did not throw. After a failure m_kept stays as it was, so the changed
    // fields still differ and go with the next save.
    for (size_t i = 0; i < all.size(); ++i)
        m_kept[i] = this->*all[i].field;
    // Raised after the file is written, so the other keys are saved. The refused fields already
    // hold their restored values, so the next save passes.
    if (!refused.isEmpty())
        throw AppError(QStringLiteral("设置项 %1 的内容含有换行符或空字符，没有保存，仍用原来的内容。")
                           .arg(refused.join(QStringLiteral("、"))));
}

// Exact text match against "1", "2" and "3": "2" gives 2, while "0", "4", "" and "2.0" all give 0.
int TGlobal::amountDecimals(const QString& text)
{
    // compared as text: "02" or " 2" is none of the three
    for (int places : {1, 2, 3})
        if (text == QString::number(places))
            return places;
    return 0;
}

// The last qualifying address in the order QNetworkInterface returns wins. With only loopback or
// IPv6 addresses the result is empty.
QString TGlobal::localIpAddress()
{
    // The addresses of the machine's own interfaces: unlike a look-up of the host name, this never
    // waits on a name server at start.
    QString last;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            last = a.toString();
    return last;
}
