/*
 * Holds the fixed tables of the charge-entry dialog and the lookups over them: one entry per
 * control with its column, type, settings key, reset rule and flags; the charge types; and the
 * seven meter rows. Control and column lookups scan the field table in order, compare
 * case-insensitively and return the first match or nullptr. A meter row stores only Edit numbers,
 * builds field names from its first number plus a Figure offset, and maps them back to columns
 * through byControl, so the two tables must agree. setting() links an entry to a TGlobal field by
 * its key name.
 */
#include "charging/ChargeEntryFieldMap.h"

#include "common/AppError.h"
#include "settings/TGlobal.h"

namespace ChargeEntryFieldMap {

namespace {

using T = Type;
using R = Reset;
// Names for the two bool columns so each entry reads as words: shown/hidden fill Field::hidden and
// filter/free fill Field::keyFilter.
constexpr bool shown = false;
constexpr bool hidden = true;
constexpr bool filter = true;
constexpr bool free = false;

// Kept in the dialog's order, which fields() hands out unchanged. Control and column texts are
// read as Latin-1 and must stay ASCII, while captions are UTF-8. Both must be unique, since a
// lookup returns the first case-insensitive match. Each meter block's figures must keep
// consecutive Edit numbers in Figure order, because MeterRow::field adds the offset: water 2
// starts at Edit33, so its amount is Edit33+6 = Edit39, sje_2.
const std::vector<Field> table = {
    // control      caption                    column     type        setting        reset                  hidden  filter
    // header of the bill
    {"Edit1",      "年份",                     "nf",      T::Integer, nullptr,       R::Kept,               shown,  filter},
    {"ComboBox1",  "月份",                     "yf",      T::Integer, nullptr,       R::Kept,               shown,  free},
    {"Edit2",      "手工单号",                 "sgdh",    T::Text,    nullptr,       R::Cleared,            shown,  free},
    {"Edit8",      "填单日期",                 "drq",     T::DateTime, nullptr,      R::Kept,               shown,  free},
    {"Edit3",      "自动单号",                 "djh",     T::Text,    nullptr,       R::BillNumber,         shown,  free},
    {"ComboBox13", "本次收费类型",             "bclx",    T::Text,    "s_xzlx",      R::ChargeType,         shown,  free},
    {"Edit32",     "备注",                     "zbzsm",   T::Text,    "strjbz",      R::Remembered,         shown,  free},
    // household
    {"Edit4",      "户号",                     "hh",      T::Text,    nullptr,       R::Cleared,            shown,  free},
    {"Edit5",      "序号",                     "xh",      T::Integer, nullptr,       R::RaisedByOne,        shown,  free},
    {"Edit6",      "户号名",                   "hm",      T::Text,    nullptr,       R::Cleared,            shown,  free},
    {"Edit7",      "区域名称",                 "xqmc",    T::Text,    nullptr,       R::Cleared,            shown,  free},
    {"Edit75",     "所在楼栋",                 "dmc",     T::Text,    nullptr,       R::Cleared,            shown,  free},
    {"Edit76",     "所在单元",                 "dymc",    T::Text,    nullptr,       R::Cleared,            shown,  free},
    // water meter 1
    {"Edit9",      "上次读数",                 "sds1",    T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit10",     "本次读数",                 "sds2",    T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit11",     "抄见数",                   "sdl",     T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit12",     "损耗",                     "ssh",     T::Double,  "strjsh1",     R::Remembered,         shown,  filter},
    {"Edit13",     "合计用量",                 "shjsl",   T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit14",     "单价",                     "sdj",     T::Double,  "strjysdj",    R::Cleared,            shown,  filter},
    {"Edit15",     "金额",                     "sje",     T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit68",     "倍率",                     "bl1",     T::Double,  nullptr,       R::Cleared,            shown,  free},
    {"esbzsm",     "备注说明(收费起止日期)",   "sbzsm",   T::Text,    "ss_sbzsm",    R::RememberedWhenKept, shown,  free},
    // water meter 2
    {"Edit33",     "上次读数",                 "sds1_2",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit34",     "本次读数",                 "sds2_2",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit35",     "抄见数",                   "sdl_2",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit36",     "损耗",                     "ssh_2",   T::Double,  "strjsh2",     R::Zero,               hidden, free},
    {"Edit37",     "合计用量",                 "shjsl_2", T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit38",     "单价",                     "sdj_2",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit39",     "金额",                     "sje_2",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit69",     "倍率",                     "bl2",     T::Double,  nullptr,       R::Cleared,            hidden, free},
    // electricity meter 1
    {"Edit16",     "上次读数",                 "dds1",    T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit17",     "本次读数",                 "dds2",    T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit18",     "抄见数",                   "ddl",     T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit19",     "损耗",                     "dsh",     T::Double,  "strjsh3",     R::Zero,               shown,  filter},
    {"Edit20",     "合计用量",                 "dhjsl",   T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit21",     "单价",                     "ddj",     T::Double,  "strjyddj",    R::Cleared,            shown,  filter},
    {"Edit22",     "金额",                     "dje",     T::Double,  nullptr,       R::Cleared,            shown,  filter},
    {"Edit70",     "倍率",                     "bl3",     T::Double,  nullptr,       R::Cleared,            shown,  free},
    {"edbzsm",     "备注说明",                 "dbzsm",   T::Text,    "ss_dbzsm",    R::RememberedWhenKept, shown,  free},
    // electricity meter 2
    {"Edit40",     "上次读数",                 "dds1_2",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit41",     "本次读数",                 "dds2_2",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit42",     "抄见数",                   "ddl_2",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit43",     "损耗",                     "dsh_2",   T::Double,  "strjsh4",     R::Remembered,         hidden, free},
    {"Edit44",     "合计用量",                 "dhjsl_2", T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit45",     "单价",                     "ddj_2",   T::Double,  "strjyddj2",   R::Remembered,         hidden, free},
    {"Edit46",     "金额",                     "dje_2",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit71",     "倍率",                     "bl4",     T::Double,  nullptr,       R::Cleared,            hidden, free},
    // electricity meter 3
    {"Edit47",     "上次读数",                 "dds1_3",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit48",     "本次读数",                 "dds2_3",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit49",     "抄见数",                   "ddl_3",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit50",     "损耗",                     "dsh_3",   T::Double,  "strjsh5",     R::Remembered,         hidden, free},
    {"Edit51",     "合计用量",                 "dhjsl_3", T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit52",     "单价",                     "ddj_3",   T::Double,  "strjyddj3",   R::Remembered,         hidden, free},
    {"Edit53",     "金额",                     "dje_3",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit72",     "倍率",                     "bl5",     T::Double,  nullptr,       R::Cleared,            hidden, free},
    // electricity meter 4
    {"Edit54",     "上次读数",                 "dds1_4",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit55",     "本次读数",                 "dds2_4",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit56",     "抄见数",                   "ddl_4",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit57",     "损耗",                     "dsh_4",   T::Double,  "strjsh6",     R::Remembered,         hidden, free},
    {"Edit58",     "合计用量",                 "dhjsl_4", T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit59",     "单价",                     "ddj_4",   T::Double,  "strjyddj4",   R::Remembered,         hidden, free},
    {"Edit60",     "金额",                     "dje_4",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit73",     "倍率",                     "bl6",     T::Double,  nullptr,       R::Cleared,            hidden, free},
    // electricity meter 5
    {"Edit61",     "上次读数",                 "dds1_5",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit62",     "本次读数",                 "dds2_5",  T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit63",     "抄见数",                   "ddl_5",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit64",     "损耗",                     "dsh_5",   T::Double,  "strjsh7",     R::Remembered,         hidden, free},
    {"Edit65",     "合计用量",                 "dhjsl_5", T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit66",     "单价",                     "ddj_5",   T::Double,  "strjyddj5",   R::Remembered,         hidden, free},
    {"Edit67",     "金额",                     "dje_5",   T::Double,  nullptr,       R::Cleared,            hidden, free},
    {"Edit74",     "倍率",                     "bl7",     T::Double,  nullptr,       R::Cleared,            hidden, free},
    // further charges 1 to 4: item name (hidden), item, amount, note
    {"ComboBox2",  "款项内容",                 "xmmc1",   T::Text,    "ss_kxnr1",    R::RememberedWhenKept, hidden, free},
    {"ComboBox6",  "项目名称",                 "xmlb1",   T::Text,    "ss_kxlb1",    R::RememberedWhenKept, shown,  free},
    {"Edit23",     "金额",                     "xmje1",   T::Double,  "ss_je1",      R::RememberedWhenKept, shown,  free},
    {"exmbzsm1",   "备注说明",                 "xmbzsm1", T::Text,    "ss_xmbzsm1",  R::RememberedWhenKept, shown,  free},
    {"ComboBox3",  "款项内容",                 "xmmc2",   T::Text,    "ss_kxnr2",    R::RememberedWhenKept, hidden, free},
    {"ComboBox7",  "项目名称",                 "xmlb2",   T::Text,    "ss_kxlb2",    R::RememberedWhenKept, shown,  free},
    {"Edit24",     "金额",                     "xmje2",   T::Double,  "ss_je2",      R::RememberedWhenKept, shown,  free},
    {"exmbzsm2",   "备注说明",                 "xmbzsm2", T::Text,    "ss_xmbzsm2",  R::RememberedWhenKept, shown,  free},
    {"ComboBox4",  "款项内容",                 "xmmc3",   T::Text,    "ss_kxnr3",    R::RememberedWhenKept, hidden, free},
    {"ComboBox8",  "项目名称",                 "xmlb3",   T::Text,    "ss_kxlb3",    R::RememberedWhenKept, shown,  free},
    {"Edit25",     "金额",                     "xmje3",   T::Double,  "ss_je3",      R::RememberedWhenKept, shown,  free},
    {"exmbzsm3",   "备注说明",                 "xmbzsm3", T::Text,    "ss_xmbzsm3",  R::RememberedWhenKept, shown,  free},
    {"ComboBox5",  "款项内容",                 "xmmc4",   T::Text,    "ss_kxnr4",    R::RememberedWhenKept, hidden, free},
    {"ComboBox9",  "项目名称",                 "xmlb4",   T::Text,    "ss_kxlb4",    R::RememberedWhenKept, shown,  free},
    {"Edit26",     "金额",                     "xmje4",   T::Double,  "ss_je4",      R::RememberedWhenKept, shown,  free},
    {"exmbzsm4",   "备注说明",                 "xmbzsm4", T::Text,    "ss_xmbzsm4",  R::RememberedWhenKept, shown,  free},
    // property fee (group gb1, shown only for a household charged by floor area)
    {"Edit28",     "面积",                     "wymj",    T::Double,  nullptr,       R::Cleared,            shown,  free},
    {"Edit29",     "单价",                     "wydj",    T::Double,  nullptr,       R::Cleared,            shown,  free},
    {"Edit30",     "数量",                     "wysl",    T::Double,  "strjysdj2",   R::Remembered,         shown,  free},
    {"Edit31",     "物业费",                   "wyje",    T::Double,  nullptr,       R::Cleared,            shown,  free},
    {"combobox12", "备注",                     "wybz",    T::Text,    "ss_wybzsm",   R::RememberedWhenKept, shown,  free},
    // total, people, status
    {"Edit27",     "总金额",                   "zje",     T::Double,  nullptr,       R::ZeroBecomesEmpty,   shown,  free},
    {"ComboBox10", "收费员",                   "sfy",     T::Text,    "str_sfyr",    R::Remembered,         shown,  free},
    {"ComboBox11", "操作员",                   "czy",     T::Text,    "str_czyr",    R::Remembered,         shown,  free},
    {"cbdy",       "是否收费",                 "dyf",     T::Text,    nullptr,       R::Kept,               shown,  free},
};

// Key is a pointer to a const char* member of Field, so one loop serves lookups by control and by
// column; "edit1" finds Edit1 and "NF" finds nf.
template <class Key>
const Field* find(QStringView name, Key key)
{
    for (const Field& f : table)
        if (name.compare(QLatin1StringView(f.*key), Qt::CaseInsensitive) == 0)
            return &f;
    // Also reached for an empty name, since every entry has a non-empty control and column.
    return nullptr;
}

}

const std::vector<Field>& fields() { return table; }

// The lookups compare case-insensitively; byControl is also what MeterRow uses to turn its Edit
// numbers back into columns.
const Field* byControl(QStringView control) { return find(control, &Field::control); }
const Field* byColumn(QStringView column) { return find(column, &Field::column); }

// Raises AppError, with the column in its message, where the caller needs a control; sfrq and the
// other columns of columnsWithoutControl throw here because no table entry carries them.
QString controlOf(const QString& column)
{
    const Field* f = byColumn(column);
    if (!f)
        throw AppError(QStringLiteral("收费单没有列 %1 的控件").arg(column));
    return QString::fromLatin1(f->control);
}

// Built once on first call; none of the four columns appears in the field table.
const QStringList& columnsWithoutControl()
{
    static const QStringList columns = {QStringLiteral("sfrq"), QStringLiteral("lxdh"), QStringLiteral("fwbzsm"),
                                        QStringLiteral("xmbzsm5")};
    return columns;
}

namespace {

// Offered in this order. 物业费 reads neither meter, so readsMeters() is false for it. 水电费 and 水电物业费
// carry the same flags and differ here only by name.
const std::vector<ChargeType> types = {
    // name          water  electricity
    {"水费",       true,  false},
    {"电费",       false, true},
    {"物业费",     false, false},
    {"水电费",     true,  true},
    {"水电物业费", true,  true},
};

}

const std::vector<ChargeType>& chargeTypes() { return types; }

// Builds a fresh list on each call, in the order of the types table.
QStringList chargeTypeNames()
{
    QStringList names;
    for (const ChargeType& t : types)
        names << QString::fromUtf8(t.name);
    return names;
}

// The comparison is exact and case-sensitive, unlike the field lookups; an empty text or any text
// that is not one of the five names gives nullptr.
const ChargeType* chargeType(QStringView name)
{
    for (const ChargeType& t : types)
        if (name == QString::fromUtf8(t.name))
            return &t;
    return nullptr;
}

namespace {

// Each row's first names the Edit of its previous reading, its seven figures run from first to
// first+6, and its multiplier is a separate Edit. All of these must be table entries, because
// column() uses byControl's result without a check. For 电费3, first is 47, so its figures are
// Edit47 to Edit53 and its amount is dje_3. water1() and power1() depend on this order through
// indexes 0 and 2.
const std::array<MeterRow, 7> meters = {{
    // caption  line      first multiplier note      note caption               shown  water  fee line
    {"水费",   "水费1", 9,  68, "esbzsm", "备注说明(收费起止日期)", true,  true,  true},
    {"水费2",  "水费2", 33, 69, nullptr,  nullptr,                  false, true,  true},
    {"电费",   "电费1", 16, 70, "edbzsm", "备注说明",               true,  false, true},
    {"电费2",  "电费2", 40, 71, nullptr,  nullptr,                  false, false, true},
    {"电费3",  "电费3", 47, 72, nullptr,  nullptr,                  false, false, true},
    {"电费4",  "电费4", 54, 73, nullptr,  nullptr,                  false, false, false},
    {"电费5",  "电费5", 61, 74, nullptr,  nullptr,                  false, false, false},
}};

// Returns the number after a case-sensitive "Edit" prefix: "Edit75" gives 75, while "edit9",
// "ComboBox1", "Edit" and "Editx" all give 0. No row matches 0, since the lowest first is 9 and
// the multipliers are 68 to 74.
int editNumber(QStringView control)
{
    if (!control.startsWith(u"Edit"))
        return 0;
    bool ok = false;
    const int n = control.mid(4).toInt(&ok);
    return ok ? n : 0;
}

}

// The offset is the Figure's position: for water 1 (first 9), Figure::Loss is 3, which gives
// Edit12, ssh.
QString MeterRow::field(Figure figure) const { return QStringLiteral("Edit%1").arg(first + int(figure)); }
QString MeterRow::multiplierField() const { return QStringLiteral("Edit%1").arg(multiplier); }

// Maps the built control name back through the field table, so this needs the meter and field
// tables to agree.
QString MeterRow::column(Figure figure) const { return QString::fromLatin1(byControl(field(figure))->column); }
QString MeterRow::multiplierColumn() const { return QString::fromLatin1(byControl(multiplierField())->column); }
// For water 1, esbzsm maps to sbzsm; the hidden rows have no note and give an empty string.
QString MeterRow::noteColumn() const
{
    return note ? QString::fromLatin1(byControl(QString::fromLatin1(note))->column) : QString();
}

const std::array<MeterRow, 7>& meterRows() { return meters; }
// Fixed indexes into meters: 0 is 水费 and 2 is 电费, so reordering the rows changes what these
// return.
const MeterRow& water1() { return meters[0]; }
const MeterRow& power1() { return meters[2]; }

// Matches a figure in the half-open range [first, first+7) or the multiplier exactly. "Edit15"
// falls in 9 to 15, so it is water 1. "Edit70" is electricity 1's multiplier. "Edit23" lies
// between electricity 1 (ending at 22) and water 2 (starting at 33), so it gives nullptr.
const MeterRow* meterRowOf(QStringView control)
{
    const int n = editNumber(control);
    for (const MeterRow& row : meters)
        if ((n >= row.first && n < row.first + kFigures) || n == row.multiplier)
            return &row;
    return nullptr;
}

// Matches the entry's key against TGlobal::keys() by exact, case-sensitive name and returns a
// pointer into the given settings object, so it is usable only while that object lives. It is
// nullptr both for an entry with no key and for a key that TGlobal does not list.
QString* setting(TGlobal& settings, const Field& field)
{
    if (!field.setting)
        return nullptr;
    for (const TGlobal::Key& key : TGlobal::keys())
        if (qstrcmp(key.name, field.setting) == 0)
            return &(settings.*key.field);
    return nullptr;
}

}
