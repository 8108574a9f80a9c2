#include "data/BillStore.h"

#include "common/AppError.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "data/DbErrorText.h"
#include "data/Numbering.h"
#include "data/SqliteStatement.h"
#include "data/TQuery.h"
#include "data/Tdbhouse.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <tuple>

namespace {

// ---- previous readings (charge entry) ----

// Each meter's current reading in the household's bill entered last (highest iid) up to the year
// that read it (not 0, not NULL), as the meter-reading sheet finds it; and whether it has a bill up to
// the year at all. Each look-up walks the household's bills back on the index (hh, iid).
const QString kLastReadingsUpTo = QStringLiteral(
    "select (select max(iid) from d_djb where  hh= :hh and nf<= :nf ) as iid "
    ",(select sds2 from d_djb where  hh= :hh and +nf<= :nf and sds2<> :t1  order by iid desc limit 1) as sds2 "
    ",(select sds2_2 from d_djb where  hh= :hh and +nf<= :nf and sds2_2<> :t1  order by iid desc limit 1) as sds2_2 "
    ",(select dds2 from d_djb where  hh= :hh and +nf<= :nf and dds2<> :t1  order by iid desc limit 1) as dds2 "
    ",(select dds2_2 from d_djb where  hh= :hh and +nf<= :nf and dds2_2<> :t1  order by iid desc limit 1) as dds2_2 "
    ",(select dds2_3 from d_djb where  hh= :hh and +nf<= :nf and dds2_3<> :t1  order by iid desc limit 1) as dds2_3 "
    ",(select dds2_4 from d_djb where  hh= :hh and +nf<= :nf and dds2_4<> :t1  order by iid desc limit 1) as dds2_4 "
    ",(select dds2_5 from d_djb where  hh= :hh and +nf<= :nf and dds2_5<> :t1  order by iid desc limit 1) as dds2_5 ");

// ---- save of a bill with its fee lines; receipt buffers ----

// Whether the bill exists, and whether it has been audited (an audited bill is never rewritten).
const QString kCountBill = QStringLiteral(
    "select count(*) as expr1001, coalesce(sum(shf = '是'), 0) as audited from d_djb where djh= :djh ");
const QString kDeleteLines = QStringLiteral("delete from d_mxb where djh= :djh ");
// How many households carry the number, and how many of them under the bill's name and serial (an
// empty name matches one never given).
const QString kHousehold = QStringLiteral(
    "select count(*) as households, coalesce(sum((hm= :hm or (hm is null and :hm = '')) and xh= :xh), 0) as own "
    "from d_khmcb where hh= :hh ");
// The bill's row as a save leaves it; the latest of a number that more than one bill carries.
const QString kSavedRow = QStringLiteral("select * from d_djb where djh= :djh order by iid desc limit 1 ");

const QString kInsertBill = QStringLiteral(
    "insert into d_djb(djh,nf,yf,sgdh,drq,xh,hh,hm,xqmc,lxdh,sds1,sds2,sdl,ssh,shjsl,sdj,sje \n"
    ",dds1,dds2,ddl,dsh,dhjsl,ddj,dje \n"
    ",xmmc1,xmlb1,xmje1,xmmc2,xmlb2,xmje2,xmmc3,xmlb3,xmje3,xmmc4,xmlb4,xmje4,zje,czy,sfy,wymj,wydj,wysl,wyje,wybz,bclx,zbzsm,sfrq \n"
    ",sds1_2,sds2_2,sdl_2,ssh_2,shjsl_2,sdj_2,sje_2 \n"
    ",dds1_2,dds2_2,ddl_2,dsh_2,dhjsl_2,ddj_2,dje_2  \n"
    ",dds1_3,dds2_3,ddl_3,dsh_3,dhjsl_3,ddj_3,dje_3  \n"
    ",dds1_4,dds2_4,ddl_4,dsh_4,dhjsl_4,ddj_4,dje_4  \n"
    ",dds1_5,dds2_5,ddl_5,dsh_5,dhjsl_5,ddj_5,dje_5   \n"
    ",bl1,bl2,bl3,bl4,bl5,bl6,bl7,dmc,dymc,dyf \n"
    ",sbzsm,dbzsm,fwbzsm,xmbzsm1,xmbzsm2,xmbzsm3,xmbzsm4,xmbzsm5 )\n"
    " values(:djh,:nf,:yf,:sgdh,:drq,:xh,:hh,:hm,:xqmc,:lxdh,:sds1,:sds2,:sdl,:ssh,:shjsl,:sdj,:sje\n"
    " ,:dds1,:dds2,:ddl,:dsh,:dhjsl,:ddj,:dje \n"
    " ,:xmmc1,:xmlb1,:xmje1,:xmmc2,:xmlb2,:xmje2,:xmmc3,:xmlb3,:xmje3,:xmmc4,:xmlb4,:xmje4,:zje,:czy,:sfy,:wymj,:wydj,:wysl,:wyje,:wybz,:bclx,:zbzsm ,:sfrq\n"
    ",:sds1_2,:sds2_2,:sdl_2,:ssh_2,:shjsl_2,:sdj_2,:sje_2 \n"
    ",:dds1_2,:dds2_2,:ddl_2,:dsh_2,:dhjsl_2,:ddj_2,:dje_2  \n"
    ",:dds1_3,:dds2_3,:ddl_3,:dsh_3,:dhjsl_3,:ddj_3,:dje_3  \n"
    ",:dds1_4,:dds2_4,:ddl_4,:dsh_4,:dhjsl_4,:ddj_4,:dje_4  \n"
    ",:dds1_5,:dds2_5,:ddl_5,:dsh_5,:dhjsl_5,:ddj_5,:dje_5  \n"
    ",:bl1,:bl2,:bl3,:bl4,:bl5,:bl6,:bl7,:dmc,:dymc,:dyf \n"
    ",:sbzsm,:dbzsm,:fwbzsm,:xmbzsm1,:xmbzsm2,:xmbzsm3,:xmbzsm4,:xmbzsm5 )");

const QString kUpdateBill = QStringLiteral(
    "update d_djb set nf= :nf,yf= :yf,sgdh= :sgdh,drq= :drq,xh= :xh,hh= :hh,hm= :hm,xqmc= :xqmc,lxdh= :lxdh,sds1= :sds1,sds2= :sds2,sdl= :sdl,ssh= :ssh,shjsl= :shjsl,sdj= :sdj,sje= :sje \n"
    ",dds1= :dds1,dds2= :dds2,ddl= :ddl,dsh= :dsh,dhjsl= :dhjsl,ddj= :ddj,dje= :dje \n"
    ",xmmc1= :xmmc1,xmlb1= :xmlb1,xmje1= :xmje1,xmmc2= :xmmc2,xmlb2= :xmlb2,xmje2= :xmje2,xmmc3= :xmmc3,xmlb3= :xmlb3,xmje3= :xmje3,xmmc4= :xmmc4,xmlb4= :xmlb4,xmje4= :xmje4,zje= :zje,czy= :czy,sfy= :sfy \n"
    " ,wymj= :wymj,wydj= :wydj,wysl= :wysl,wyje= :wyje,wybz= :wybz,bclx= :bclx,zbzsm= :zbzsm   \n"
    ",sds1_2= :sds1_2,sds2_2= :sds2_2,sdl_2= :sdl_2,ssh_2= :ssh_2,shjsl_2= :shjsl_2,sdj_2= :sdj_2,sje_2= :sje_2 \n"
    ",dds1_2= :dds1_2,dds2_2= :dds2_2,ddl_2= :ddl_2,dsh_2= :dsh_2 ,dhjsl_2= :dhjsl_2,ddj_2= :ddj_2,dje_2= :dje_2  \n"
    ",dds1_3= :dds1_3,dds2_3= :dds2_3,ddl_3= :ddl_3,dsh_3= :dsh_3,dhjsl_3= :dhjsl_3,ddj_3= :ddj_3,dje_3= :dje_3  \n"
    ",dds1_4= :dds1_4,dds2_4= :dds2_4,ddl_4= :ddl_4,dsh_4= :dsh_4,dhjsl_4= :dhjsl_4,ddj_4= :ddj_4,dje_4= :dje_4  \n"
    ",dds1_5= :dds1_5,dds2_5= :dds2_5,ddl_5= :ddl_5,dsh_5= :dsh_5,dhjsl_5= :dhjsl_5,ddj_5= :ddj_5,dje_5= :dje_5  \n"
    ", bl1= :bl1,bl2= :bl2,bl3= :bl3,bl4= :bl4,bl5= :bl5,bl6=  :bl6,bl7= :bl7,dmc= :dmc,dymc= :dymc,dyf= :dyf,sfrq= :sfrq \n"
    ",sbzsm= :sbzsm,dbzsm= :dbzsm,fwbzsm= :fwbzsm,xmbzsm1= :xmbzsm1,xmbzsm2= :xmbzsm2,xmbzsm3= :xmbzsm3,xmbzsm4= :xmbzsm4,xmbzsm5= :xmbzsm5 \n"
    " where  djh= :djh ");

// The fee-line forms; each names the columns it writes, the rest keep the table's defaults.
const QString kLineProperty = QStringLiteral(
    "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,xmmc,xmlb,je,nf,yf,drq,czy,sfy,wymj,wysl,wydj,bclx,dmc,dymc,dyf,sfrq,bzsm)\n"
    " values(:djh,:sgdh,:xh,:hh,:hm,:xqmc,:xmmc,:xmlb,:je,:nf,:yf,:drq,:czy,:sfy,:wymj,:wysl,:wydj,:bclx,:dmc,:dymc,:dyf,:sfrq,:bzsm )");
const QString kLineMeterA = QStringLiteral(
    "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,xmmc,xmlb,je,nf,yf,drq,czy,sfy,bclx,dmc,dymc,sfrq,dyf,bzsm)\n"
    " values(:djh,:sgdh,:xh,:hh,:hm,:xqmc,:xmmc,:xmlb,:je,:nf,:yf,:drq,:czy,:sfy,:bclx,:dmc,:dymc,:sfrq,:dyf,:bzsm)");
const QString kLineMeterB = QStringLiteral(
    "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,xmmc,xmlb,je,nf,yf,drq,czy,sfy,bclx,dmc,dymc,sfrq,dyf,bzsm)\n"
    " values(:djh,:sgdh,:xh,:hh,:hm,:xqmc,:xmmc,:xmlb,:je,:nf,:yf,:drq,:czy,:sfy,:bclx,:dmc,:dymc,:sfrq,:dyf,:bzsm )");
const QString kLineShort = QStringLiteral(
    "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,xmmc,xmlb,je,nf,yf,drq,czy,sfy,bclx,sfrq,dyf)\n"
    " values(:djh,:sgdh,:xh,:hh,:hm,:xqmc,:xmmc,:xmlb,:je,:nf,:yf,:drq,:czy,:sfy,:bclx,:sfrq,:dyf)");
const QString kLineItemA = QStringLiteral(
    "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,xmmc,xmlb,je,nf,yf,drq,czy,sfy,bclx,sfrq,dyf,bzsm)\n"
    " values(:djh,:sgdh,:xh,:hh,:hm,:xqmc,:xmmc,:xmlb,:je,:nf,:yf,:drq,:czy,:sfy,:bclx,:sfrq,:dyf,:bzsm )");
const QString kLineItemB = QStringLiteral(
    "insert into d_mxb(djh,sgdh,xh,hh,hm,xqmc,xmmc,xmlb,je,nf,yf,drq,czy,sfy,bclx,sfrq,dyf,bzsm)\n"
    " values(:djh,:sgdh,:xh,:hh,:hm,:xqmc,:xmmc,:xmlb,:je,:nf,:yf,:drq,:czy,:sfy,:bclx,:sfrq,:dyf,:bzsm)");

const QString kLinesCharged = QStringLiteral("update d_mxb set dyf= :dyf where djh= :djh ");

// Receipt buffers: a print empties only its own.
const QString kClearHeaders = QStringLiteral("delete from tb_khb2 ");
const QString kClearMeterLines = QStringLiteral("delete from tb_mxb2 ");
const QString kClearBillBuffer = QStringLiteral("delete from d_djbdy  ");

const QString kMeterLineFull = QStringLiteral(
    "insert into tb_mxb2(djh,xmmc,ds1,ds2,cjdl,sh,hjsl,dj,je,bl,bzsm)\n"
    " values(:djh,:xmmc,:ds1,:ds2,:cjdl,:sh,:hjsl,:dj,:je,:bl,:bzsm)");
const QString kMeterLineMultiplier = QStringLiteral(
    "insert into tb_mxb2(djh,xmmc,ds1,ds2,cjdl,sh,hjsl,dj,je,bl)\n"
    " values(:djh,:xmmc,:ds1,:ds2,:cjdl,:sh,:hjsl,:dj,:je,:bl)");
const QString kMeterLineNote = QStringLiteral(
    "insert into tb_mxb2(djh,xmmc,ds1,ds2,cjdl,sh,hjsl,dj,je,bzsm)\n"
    " values(:djh,:xmmc,:ds1,:ds2,:cjdl,:sh,:hjsl,:dj,:je,:bzsm)");
const QString kMeterLinePlain = QStringLiteral(
    "insert into tb_mxb2(djh,xmmc,ds1,ds2,cjdl,sh,hjsl,dj,je)\n"
    " values(:djh,:xmmc,:ds1,:ds2,:cjdl,:sh,:hjsl,:dj,:je)");

const QString kHeaderWithNotes = QStringLiteral(
    "insert into tb_khb2(hh,hm,xh,xqmc,drq,nfyf,gsmc,zbzsm,czy \n"
    ",xmmc1,xmlb1,xmje1,xmmc2,xmlb2,xmje2,xmmc3,xmlb3,xmje3,xmmc4,xmlb4,xmje4 \n"
    ",wymj,lwymj,wydj,lwydj,wysl,lwysl,wyje,lwyje,wybz,lwybz,zje,djh,zjedx,dmc,dymc \n"
    ",xmbzsm1,xmbzsm2,xmbzsm3,xmbzsm4)\n"
    " values(:hh,:hm,:xh,:xqmc,:drq,:nfyf,:gsmc,:zbzsm,:czy \n"
    ",:xmmc1,:xmlb1,:xmje1,:xmmc2,:xmlb2,:xmje2,:xmmc3,:xmlb3,:xmje3,:xmmc4,:xmlb4,:xmje4 \n"
    " ,:wymj,:lwymj,:wydj,:lwydj,:wysl,:lwysl,:wyje,:lwyje,:wybz,:lwybz,:zje,:djh,:zjedx,:dmc,:dymc \n"
    ",:xmbzsm1,:xmbzsm2,:xmbzsm3,:xmbzsm4)");
const QString kHeaderPlain = QStringLiteral(
    "insert into tb_khb2(hh,hm,xh,xqmc,drq,nfyf,gsmc,zbzsm,czy \n"
    ",xmmc1,xmlb1,xmje1,xmmc2,xmlb2,xmje2,xmmc3,xmlb3,xmje3,xmmc4,xmlb4,xmje4 \n"
    ",wymj,lwymj,wydj,lwydj,wysl,lwysl,wyje,lwyje,wybz,lwybz,zje,djh,zjedx,dmc,dymc)\n"
    " values(:hh,:hm,:xh,:xqmc,:drq,:nfyf,:gsmc,:zbzsm,:czy \n"
    ",:xmmc1,:xmlb1,:xmje1,:xmmc2,:xmlb2,:xmje2,:xmmc3,:xmlb3,:xmje3,:xmmc4,:xmlb4,:xmje4 \n"
    " ,:wymj,:lwymj,:wydj,:lwydj,:wysl,:lwysl,:wyje,:lwyje,:wybz,:lwybz,:zje,:djh,:zjedx,:dmc,:dymc) ");

const QString kBillBufferRow = QStringLiteral(
    "insert into d_djbdy(djh,nf,yf,sgdh,drq,xh,hh,hm,xqmc,lxdh,sds1,sds2,sdl,ssh,shjsl,sdj,sje \n"
    ",dds1,dds2,ddl,dsh,dhjsl,ddj,dje \n"
    ",xmmc1,xmlb1,xmje1,xmmc2,xmlb2,xmje2,xmmc3,xmlb3,xmje3,xmmc4,xmlb4,xmje4,zje,czy,sfy,zjedx,gsmc \n"
    " ,wymj,lwymj,wydj,lwydj,wysl,lwysl,wyje,lwyje,wybz,lwybz,zbzsm,dmc,dymc \n"
    ",xmbzsm1,xmbzsm2,xmbzsm3,xmbzsm4)\n"
    " values(:djh,:nf,:yf,:sgdh,:drq,:xh,:hh,:hm,:xqmc,:lxdh,:sds1,:sds2,:sdl,:ssh,:shjsl,:sdj,:sje\n"
    " ,:dds1,:dds2,:ddl,:dsh,:dhjsl,:ddj,:dje \n"
    " ,:xmmc1,:xmlb1,:xmje1,:xmmc2,:xmlb2,:xmje2,:xmmc3,:xmlb3,:xmje3,:xmmc4,:xmlb4,:xmje4,:zje,:czy,:sfy,:zjedx,:gsmc\n"
    " ,:wymj,:lwymj,:wydj,:lwydj,:wysl,:lwysl,:wyje,:lwyje,:wybz,:lwybz,:zbzsm,:dmc,:dymc \n"
    ",:xmbzsm1,:xmbzsm2,:xmbzsm3,:xmbzsm4)");

// The values every fee line carries besides its own, as the bill row holds them.
const QStringList kLineBillColumns = {
    QStringLiteral("djh"), QStringLiteral("sgdh"), QStringLiteral("xh"), QStringLiteral("hh"),
    QStringLiteral("hm"), QStringLiteral("xqmc"), QStringLiteral("drq"), QStringLiteral("czy"),
    QStringLiteral("sfy"), QStringLiteral("bclx"), QStringLiteral("dyf"), QStringLiteral("sfrq")};

// The named parameters of a statement, in order, without their colons and without repeats.
QStringList parameterNames(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral(":(\\w+)"));
    QStringList names;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (!names.contains(n))
            names << n;
    }
    return names;
}

// Empty texts are stored as the empty text, never NULL: a NULL name or note would drop the bill from
// every search that compares it with a text.
QVariant stored(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QString && !v.isNull() && v.toString().isNull())
        return QStringLiteral("");
    return v;
}

// The save's statements are prepared once on SQLite's own handle and bound by position: bound through
// the driver, a bill of a hundred values cost ten times the work of SQLite itself.

// Binds every parameter of the statement (its names in `names`, in order) from the values, by name; a
// value missing is a fault of the caller, never a NULL written silently. Values given in the
// statement's order bind without a search.
void bindAll(SqliteStatement& st, const QStringList& names, const BillStore::Columns& values)
{
    for (int i = 0; i < names.size(); ++i) {
        const QString& n = names[i];
        if (i < values.size() && values[i].first == n) {
            st.bindAt(i, stored(values[i].second));
            continue;
        }
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& p) { return p.first == n; });
        if (it == values.end())
            throw AppError(QStringLiteral("缺少要写入的值：%1").arg(n));
        st.bindAt(i, stored(it->second));
    }
}

// Where each parameter of a fee-line statement takes its value: the line's own fields, or one of the
// bill's values that every line carries (kLineBillColumns, from index kFromBill on).
enum LineSource { Name, Amount, Year, Month, Area, Months, UnitPrice, Building, Unit, Note, kFromBill };

QVector<int> lineSources(const QStringList& names)
{
    static const QStringList own = {QStringLiteral("xmmc"), QStringLiteral("je"), QStringLiteral("nf"),
                                    QStringLiteral("yf"), QStringLiteral("wymj"), QStringLiteral("wysl"),
                                    QStringLiteral("wydj"), QStringLiteral("dmc"), QStringLiteral("dymc"),
                                    QStringLiteral("bzsm")};
    QVector<int> sources;
    for (const QString& n : names) {
        if (n == u"xmlb")
            sources << Name;
        else if (own.contains(n))
            sources << int(own.indexOf(n));
        else if (kLineBillColumns.contains(n))
            sources << kFromBill + int(kLineBillColumns.indexOf(n));
        else
            throw AppError(QStringLiteral("明细语句的参数没有来源：%1").arg(n));
    }
    return sources;
}

// The insert whose parameters are exactly the given columns.
const QString& statementFor(const QVector<const QString*>& forms, const BillStore::Columns& values)
{
    QStringList given;
    for (const auto& p : values)
        given << p.first;
    given.sort();
    for (const QString* sql : forms) {
        QStringList names = parameterNames(*sql);
        names.sort();
        if (names == given)
            return *sql;
    }
    throw AppError(QStringLiteral("打印缓冲没有这样的写法：%1").arg(given.join(',')));
}

void execute(const QString& sql, const BillStore::Columns& values = {})
{
    SqliteStatement st(sql);
    bindAll(st, st.parameterNames(), values);
    st.exec();
}

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

// The list shows these columns; the key iid identifies a row for the status change and the full read.
const QStringList kListFields = {
    QStringLiteral("sfxz"), QStringLiteral("shf"), QStringLiteral("dyf"), QStringLiteral("djh"),
    QStringLiteral("nf"), QStringLiteral("yf"), QStringLiteral("xqmc"), QStringLiteral("dmc"),
    QStringLiteral("dymc"), QStringLiteral("xh"), QStringLiteral("hh"), QStringLiteral("hm"),
    QStringLiteral("lxdh"), QStringLiteral("sds1"), QStringLiteral("sds2"), QStringLiteral("sdl"),
    QStringLiteral("ssh"), QStringLiteral("shjsl"), QStringLiteral("sdj"), QStringLiteral("sje"),
    QStringLiteral("sbzsm"), QStringLiteral("dds1"), QStringLiteral("dds2"), QStringLiteral("ddl"),
    QStringLiteral("dsh"), QStringLiteral("dhjsl"), QStringLiteral("ddj"), QStringLiteral("dje"),
    QStringLiteral("dbzsm"), QStringLiteral("xmlb1"), QStringLiteral("xmje1"), QStringLiteral("xmbzsm1"),
    QStringLiteral("xmlb2"), QStringLiteral("xmje2"), QStringLiteral("xmbzsm2"), QStringLiteral("xmlb3"),
    QStringLiteral("xmje3"), QStringLiteral("xmbzsm3"), QStringLiteral("xmlb4"), QStringLiteral("xmje4"),
    QStringLiteral("xmbzsm4"), QStringLiteral("wymj"), QStringLiteral("wydj"), QStringLiteral("wysl"),
    QStringLiteral("wyje"), QStringLiteral("wybz"), QStringLiteral("zje"), QStringLiteral("czy"),
    QStringLiteral("zbzsm"), QStringLiteral("bclx"), QStringLiteral("drq"), QStringLiteral("sfrq"),
    QStringLiteral("iid")};

// The list is read in its order from the index d_djb_list, which also holds both dates: the period is
// checked there, and only the bills listed are read, never sorted. A "+" before the date keeps the
// planner off the date's own index, through which every row of a long period would be sorted whole
// (the same rows, the same order: "+" changes neither the value nor its collation).
const QString kListSelect = QStringLiteral("select %1 from d_djb where (hh like :hh or hm like :hm) ");
const QString kListFrom = QStringLiteral(" and +drq>= :rq0 ");
const QString kListTo = QStringLiteral(" and +drq<= :rq1 ");
const QString kListCollectedFrom = QStringLiteral(" and +sfrq>= :rq0 ");
const QString kListCollectedTo = QStringLiteral(" and +sfrq<= :rq1 ");
const QString kListArea = QStringLiteral(" and xqmc= :xqmc ");
const QString kListBuilding = QStringLiteral(" and dmc= :dmc ");
const QString kListUnit = QStringLiteral(" and dymc= :dymc ");
const QString kListYear = QStringLiteral(" and nf= :nf ");
const QString kListMonth = QStringLiteral(" and yf= :yf ");
const QString kListOperator = QStringLiteral(" and czy= :czy ");
const QString kListChargeType = QStringLiteral(" and bclx= :bclx ");
const QString kListCharged = QStringLiteral(" and dyf= :dyf ");
const QString kListAudited = QStringLiteral(" and shf= :shf ");
const QString kListOrder = QStringLiteral(" order by xh,nf,djh ");
// A long list is read in ranges of its first sort field at once (SplitRead); the NULLs sort first.
const QString kListRange =
    QStringLiteral(" and (:lo is null or xh>= :lo) and (:hi is null or xh< :hi or (:lo is null and xh is null)) ");
const QString kListRangeBounds = QStringLiteral("select distinct xh from d_djb where xh is not null order by xh ");

const QString kInPeriod = QStringLiteral("select iid from d_djb where iid= :iid and drq>= :rq0 and drq<= :rq1 ");
const QString kInPeriodCollected =
    QStringLiteral("select iid from d_djb where iid= :iid and sfrq>= :rq0 and sfrq<= :rq1 ");
const QString kBillRow = QStringLiteral("select * from d_djb where iid= :iid ");

const QString kAuditBill = QStringLiteral("update d_djb set shf= :shf where djh= :djh ");
const QString kAuditLines = QStringLiteral("update d_mxb set shf= :shf where djh= :djh ");
const QString kChargeBill = QStringLiteral("update d_djb set dyf= :dyf,sfrq= :sfrq where iid= :iid ");
const QString kChargeLines = QStringLiteral("update d_mxb set dyf= :dyf,sfrq= :sfrq where djh= :djh ");
const QString kDeleteBill = QStringLiteral("delete from d_djb where iid= :iid ");
const QString kBillAudited = QStringLiteral("select shf from d_djb where iid= :iid ");

// The batch print buffer: emptied, then one insert naming the columns the print writes.
const QString kClearBatchBuffer = QStringLiteral("delete from d_djbdy  ");
const QString kBatchRow = QStringLiteral("insert into d_djbdy(%1) values(%2)");

// The meter-reading sheet.
const QString kClearSheet = QStringLiteral("delete from x_cbmxb  ");
const QString kSheetHouseholds = QStringLiteral("select hh,hm,lxdh from d_khmcb order by hh ");
// The household's bills walked back from the last entered on the index (hh, iid): the first that
// qualifies ends the look-up ("+nf" keeps the planner off the year's index, which would sort them all).
const QString kPreviousWater =
    QStringLiteral("select sds2 from d_djb where  hh= :hh and +nf<= :nf and sds2<> :t1  order by iid desc limit 1 ");
const QString kPreviousPower =
    QStringLiteral("select dds2 from d_djb where  hh= :hh and +nf<= :nf and dds2<> :t1  order by iid desc limit 1 ");
const QString kSheetRow = QStringLiteral("insert into x_cbmxb(yhbh,yhmc,lxdh,sqcs,bqcs,shsl,hjsl,xmmc,ixh,dysj)"
                                         " values(:yhbh,:yhmc,:lxdh,:sqcs,:bqcs,:shsl,:hjsl,:xmmc,:ixh,:dysj) ");

// Writes the list's conditions, in the list's order, into one statement.
void addListConditions(TQuery& q, const BillStore::ListFilter& f)
{
    const QString pattern = f.search + QLatin1Char('%');
    q.setParam(QStringLiteral("hh"), pattern);
    q.setParam(QStringLiteral("hm"), pattern);
    if (!f.from.isEmpty()) {
        q.addSql(f.byCollectionDate ? kListCollectedFrom : kListFrom);
        q.setParam(QStringLiteral("rq0"), f.from);
    }
    if (!f.to.isEmpty()) {
        q.addSql(f.byCollectionDate ? kListCollectedTo : kListTo);
        q.setParam(QStringLiteral("rq1"), f.to);
    }
    const auto text = [&q](const QString& value, const QString& sql, const char* name) {
        if (value.isEmpty())
            return;
        q.addSql(sql);
        q.setParam(QLatin1String(name), value);
    };
    text(f.area, kListArea, "xqmc");
    text(f.building, kListBuilding, "dmc");
    text(f.unit, kListUnit, "dymc");
    if (f.year) {
        q.addSql(kListYear);
        q.setParam(QStringLiteral("nf"), *f.year);
    }
    if (f.month) {
        q.addSql(kListMonth);
        q.setParam(QStringLiteral("yf"), *f.month);
    }
    text(f.operatorName, kListOperator, "czy");
    text(f.chargeType, kListChargeType, "bclx");
    text(f.charged, kListCharged, "dyf");
    text(f.audited, kListAudited, "shf");
}

}


// ---- previous readings (charge entry) ----

std::optional<QSqlRecord> BillStore::lastReadingsUpTo(const QString& hh, qint64 year)
{
    SqliteStatement q(kLastReadingsUpTo);
    q.bind(QStringLiteral("hh"), hh).bind(QStringLiteral("nf"), year).bind(QStringLiteral("t1"), 0);
    std::optional<QSqlRecord> readings;
    if (q.next() && !q.value(0).isNull())
        readings = q.record();
    return readings;
}

// ---- save of a bill with its fee lines; receipt buffers ----

QVariant BillStore::Bill::value(const QString& column) const
{
    for (const auto& p : columns)
        if (p.first == column)
            return p.second;
    throw AppError(QStringLiteral("单据缺少列：%1").arg(column));
}

const QStringList& BillStore::billColumns()
{
    static const QStringList names = parameterNames(kInsertBill);
    return names;
}

const QVector<BillStore::Written>& BillStore::writtenColumns()
{
    static const QVector<Written> written = [] {
        const std::tuple<const char*, const char*, const QString*> statements[] = {
            {"insertBill", "d_djb", &kInsertBill},
            {"updateBill", "d_djb", &kUpdateBill},
            {"lineProperty", "d_mxb", &kLineProperty},
            {"lineMeterA", "d_mxb", &kLineMeterA},
            {"lineMeterB", "d_mxb", &kLineMeterB},
            {"lineShort", "d_mxb", &kLineShort},
            {"lineItemA", "d_mxb", &kLineItemA},
            {"lineItemB", "d_mxb", &kLineItemB},
            {"meterLineFull", "tb_mxb2", &kMeterLineFull},
            {"meterLineMultiplier", "tb_mxb2", &kMeterLineMultiplier},
            {"meterLineNote", "tb_mxb2", &kMeterLineNote},
            {"meterLinePlain", "tb_mxb2", &kMeterLinePlain},
            {"headerWithNotes", "tb_khb2", &kHeaderWithNotes},
            {"headerPlain", "tb_khb2", &kHeaderPlain},
            {"billBufferRow", "d_djbdy", &kBillBufferRow},
            {"sheetRow", "x_cbmxb", &kSheetRow},
        };
        QVector<Written> list;
        for (const auto& [name, table, sql] : statements)
            list.append({QLatin1String(name), QLatin1String(table), parameterNames(*sql)});
        return list;
    }();
    return written;
}

namespace {

// Whether a bill's row is still the one a change was made from: every column as stored, NULL apart
// from 0 and the empty text. The column of the selection tick is no part of the bill: the ticks are
// each list window's own, and whatever an earlier version left in it changes nothing.
bool sameBill(const QSqlRecord& now, const QSqlRecord& before)
{
    if (now.count() != before.count())
        return false;
    for (int i = 0; i < now.count(); ++i) {
        const QString column = now.fieldName(i);
        if (column.compare(u"sfxz", Qt::CaseInsensitive) == 0)
            continue;
        const QVariant a = now.value(i), b = before.value(column);
        if (!before.contains(column) || a.isNull() != b.isNull() || a != b)
            return false;
    }
    return true;
}

}

struct BillStore::Writer::Statements {
    SqliteStatement count{kCountBill};
    SqliteStatement billRow{kBillRow};
    SqliteStatement savedRow{kSavedRow};
    QSqlRecord saved;
    SqliteStatement deleteLines{kDeleteLines};
    SqliteStatement household{kHousehold};
    SqliteStatement insertBill{kInsertBill};
    SqliteStatement updateBill{kUpdateBill};
    SqliteStatement lineProperty{kLineProperty};
    SqliteStatement lineMeterA{kLineMeterA};
    SqliteStatement lineMeterB{kLineMeterB};
    SqliteStatement lineShort{kLineShort};
    SqliteStatement lineItemA{kLineItemA};
    SqliteStatement lineItemB{kLineItemB};
    SqliteStatement linesCharged{kLinesCharged};
    QString number;
    QStringList insertNames = insertBill.parameterNames();
    QStringList updateNames = updateBill.parameterNames();
    QVector<int> propertySources = lineSources(lineProperty.parameterNames());
    QVector<int> meterASources = lineSources(lineMeterA.parameterNames());
    QVector<int> meterBSources = lineSources(lineMeterB.parameterNames());
    QVector<int> shortSources = lineSources(lineShort.parameterNames());
    QVector<int> itemASources = lineSources(lineItemA.parameterNames());
    QVector<int> itemBSources = lineSources(lineItemB.parameterNames());

    const QVector<int>& sources(FeeLine::Form form) const
    {
        switch (form) {
        case FeeLine::Form::Property: return propertySources;
        case FeeLine::Form::MeterA: return meterASources;
        case FeeLine::Form::MeterB: return meterBSources;
        case FeeLine::Form::Short: return shortSources;
        case FeeLine::Form::ItemA: return itemASources;
        case FeeLine::Form::ItemB: return itemBSources;
        }
        return shortSources;
    }

    SqliteStatement& line(FeeLine::Form form)
    {
        switch (form) {
        case FeeLine::Form::Property: return lineProperty;
        case FeeLine::Form::MeterA: return lineMeterA;
        case FeeLine::Form::MeterB: return lineMeterB;
        case FeeLine::Form::Short: return lineShort;
        case FeeLine::Form::ItemA: return lineItemA;
        case FeeLine::Form::ItemB: return lineItemB;
        }
        return lineShort;
    }
};

BillStore::Writer::Writer() : d(std::make_unique<Statements>()) {}
BillStore::Writer::~Writer() = default;

BillStore::SaveResult BillStore::Writer::save(const Bill& bill)
{
    // the write lock first: two counters saving one number must not both find it new
    Tdbhouse::Transaction transaction(Tdbhouse::Transaction::Mode::Immediate);
    const SaveResult result = write(bill);
    if (result == SaveResult::Inserted || result == SaveResult::Renumbered || result == SaveResult::Updated)
        transaction.commit();
    return result;
}

const QString& BillStore::Writer::number() const { return d->number; }

const QSqlRecord& BillStore::Writer::row() const { return d->saved; }

std::optional<BillStore::SaveResult> BillStore::Writer::householdRefusal(const Bill& bill)
{
    static const QStringList kHouseholdColumns = {QStringLiteral("hh"), QStringLiteral("hm"), QStringLiteral("xh")};
    // a change that keeps the household it was read with stays that household's bill, even when
    // the register has renamed or removed it since
    if (bill.basis && std::all_of(kHouseholdColumns.cbegin(), kHouseholdColumns.cend(), [&](const QString& c) {
            return bill.value(c).toString() == bill.basis->value(c).toString();
        }))
        return std::nullopt;
    for (const QString& c : kHouseholdColumns)
        d->household.bind(c, stored(bill.value(c)));
    const bool counted = d->household.next();
    const qint64 households = counted ? d->household.integer(0) : 0;
    const qint64 own = counted ? d->household.integer(1) : 0;
    d->household.reset();
    if (households == 0)
        return SaveResult::RefusedNoHousehold;
    if (own == 0)
        return SaveResult::RefusedOtherHousehold;
    return std::nullopt;
}

BillStore::SaveResult BillStore::Writer::write(const Bill& bill)
{
    const QVariant djh = bill.value(QStringLiteral("djh"));
    d->number = djh.toString();
    d->saved = QSqlRecord();

    bool changedMeanwhile = false;
    if (bill.basis) {
        // read again under the write lock: what another counter did since the dialog read the bill
        // is never overwritten, and a bill deleted meanwhile is not brought back
        d->billRow.bind(QStringLiteral("iid"), bill.basis->value(QStringLiteral("iid")));
        const bool found = d->billRow.next();
        changedMeanwhile = found && !sameBill(d->billRow.record(), *bill.basis);
        d->billRow.reset();
        if (!found)
            return SaveResult::RefusedGone;
    }

    // read under the write lock as well: a household deleted or renumbered at another counter since
    // the lookup gets no bill
    if (const auto refused = householdRefusal(bill))
        return *refused;

    // one row of two counts; an empty result reads as none
    d->count.bindAt(0, stored(djh));
    const bool counted = d->count.next();
    const qint64 existing = counted ? d->count.integer(0) : 0;
    const qint64 audited = counted ? d->count.integer(1) : 0;
    d->count.reset();
    // a bill audited meanwhile is named as audited, not merely as changed
    if (changedMeanwhile)
        return audited > 0 ? SaveResult::RefusedAudited : SaveResult::RefusedChanged;
    if (existing > 0 && bill.numberProposed && d->number.size() > 4) {
        // the same number was proposed at another counter, which saved first: that bill stays
        Bill next = bill;
        next.numberProposed = false;
        for (auto& [column, value] : next.columns)
            if (column == u"djh")
                value = NextBillNumber(d->number.chopped(4));
        write(next);
        return SaveResult::Renumbered;
    }
    if (audited > 0)
        return SaveResult::RefusedAudited;

    if (existing > 0) {
        d->deleteLines.bindAt(0, stored(djh));
        d->deleteLines.exec();
    }

    if (existing > 0)
        bindAll(d->updateBill, d->updateNames, bill.columns);
    else
        bindAll(d->insertBill, d->insertNames, bill.columns);
    (existing > 0 ? d->updateBill : d->insertBill).exec();

    // where the carried values stand when the bill lists its columns in the insert's order
    static const QVector<int> carriedAt = [] {
        QVector<int> at;
        for (const QString& c : kLineBillColumns)
            at << int(billColumns().indexOf(c));
        return at;
    }();
    QVector<QVariant> carried(kLineBillColumns.size());
    for (int i = 0; i < kLineBillColumns.size(); ++i) {
        const int at = carriedAt[i];
        carried[i] = at < bill.columns.size() && bill.columns[at].first == kLineBillColumns[i]
                         ? bill.columns[at].second
                         : bill.value(kLineBillColumns[i]);
    }
    for (const FeeLine& line : bill.lines) {
        SqliteStatement& st = d->line(line.form);
        const QVector<int>& sources = d->sources(line.form);
        for (int i = 0; i < sources.size(); ++i) {
            QVariant v;
            switch (sources[i]) {
            case Name: v = line.name; break;
            case Amount: v = line.amount; break;
            case Year: v = bill.yearText; break;
            case Month: v = bill.monthText; break;
            case Area: v = line.area; break;
            case Months: v = line.months; break;
            case UnitPrice: v = line.unitPrice; break;
            case Building: v = line.building; break;
            case Unit: v = line.unit; break;
            case Note: v = line.note; break;
            default: v = carried[sources[i] - kFromBill]; break;
            }
            st.bindAt(i, stored(v));
        }
        st.exec();
    }

    d->linesCharged.bind(QStringLiteral("dyf"), stored(carried[kLineBillColumns.indexOf(QStringLiteral("dyf"))]));
    d->linesCharged.bind(QStringLiteral("djh"), stored(djh));
    d->linesCharged.exec();

    d->savedRow.bind(QStringLiteral("djh"), stored(djh));
    if (d->savedRow.next())
        d->saved = d->savedRow.record();
    d->savedRow.reset();
    return existing > 0 ? SaveResult::Updated : SaveResult::Inserted;
}

void BillStore::fillMeterReceipt(const QVector<MeterLine>& lines, const Columns& header)
{
    static const QVector<const QString*> lineForms = {&kMeterLineFull, &kMeterLineMultiplier, &kMeterLineNote,
                                                      &kMeterLinePlain};
    static const QVector<const QString*> headerForms = {&kHeaderWithNotes, &kHeaderPlain};
    Tdbhouse::Transaction transaction;
    execute(kClearHeaders);
    execute(kClearMeterLines);
    for (const MeterLine& line : lines)
        execute(statementFor(lineForms, line.values), line.values);
    execute(statementFor(headerForms, header), header);
    transaction.commit();
}

void BillStore::fillBillReceipt(const Columns& row)
{
    Tdbhouse::Transaction transaction;
    execute(kClearBillBuffer);
    execute(kBillBufferRow, row);
    transaction.commit();
}

// ---- bill list, audit, charge status, delete; batch print buffers and meter sheets ----

const QStringList& BillStore::listFields() { return kListFields; }

void BillStore::prepareList(TQuery& list, const ListFilter& filter)
{
    list.close();
    list.clearSql();
    list.addSql(kListSelect.arg(kListFields.join(QLatin1Char(','))));
    addListConditions(list, filter);
    list.setSplit({list.sqlText() + kListRange + kListOrder, kListRangeBounds});
    list.addSql(kListOrder);
}

QSet<qint64> BillStore::inPeriod(const QVector<qint64>& bills, bool byCollectionDate, const QString& from,
                                 const QString& to)
{
    QSet<qint64> in;
    if (bills.isEmpty())
        return in;
    SqliteStatement dated(byCollectionDate ? kInPeriodCollected : kInPeriod);
    for (const qint64 iid : bills) {
        dated.bind(QStringLiteral("iid"), iid).bind(QStringLiteral("rq0"), from).bind(QStringLiteral("rq1"), to);
        if (dated.next())
            in.insert(iid);
        dated.reset();
    }
    return in;
}

QSqlRecord BillStore::bill(qint64 iid)
{
    SqliteStatement row(kBillRow);
    row.bind(QStringLiteral("iid"), iid);
    return row.next() ? row.record() : QSqlRecord();
}

bool BillStore::AuditedIs::admits(const QVariant& shf) const
{
    const bool same = !shf.isNull() && shf.toString() == value;
    return equal ? same : !same;
}

namespace {

// Runs `change` for each bill whose stored audited flag `rule` admits, read again under the write
// lock, so that no counter can audit or un-audit a bill between its check and its change.
BillStore::FlagResult changeAdmitted(const QVector<BillStore::BillKey>& bills, const BillStore::AuditedIs& rule,
                                     const std::function<void(const BillStore::BillKey&)>& change)
{
    Tdbhouse::Transaction transaction(Tdbhouse::Transaction::Mode::Immediate);
    SqliteStatement audited(kBillAudited);
    BillStore::FlagResult result;
    for (const BillStore::BillKey& b : bills) {
        audited.bind(QStringLiteral("iid"), b.iid);
        const bool found = audited.next();
        const bool admitted = found && rule.admits(audited.value(0));
        audited.reset();
        if (!admitted) {
            ++(found ? result.refused : result.gone);
            continue;
        }
        change(b);
        ++result.changed;
    }
    transaction.commit();
    return result;
}

}

BillStore::FlagResult BillStore::setAudited(const QVector<BillKey>& bills, const QString& shf, const AuditedIs& rule)
{
    SqliteStatement bill(kAuditBill);
    SqliteStatement lines(kAuditLines);
    return changeAdmitted(bills, rule, [&](const BillKey& b) {
        bill.bind(QStringLiteral("shf"), shf).bind(QStringLiteral("djh"), b.djh).exec();
        lines.bind(QStringLiteral("shf"), shf).bind(QStringLiteral("djh"), b.djh).exec();
    });
}

BillStore::FlagResult BillStore::setCharged(const QVector<BillKey>& bills, const QString& dyf, const QVariant& sfrq,
                                            const AuditedIs& rule)
{
    SqliteStatement bill(kChargeBill);
    SqliteStatement lines(kChargeLines);
    return changeAdmitted(bills, rule, [&](const BillKey& b) {
        bill.bind(QStringLiteral("dyf"), dyf).bind(QStringLiteral("sfrq"), sfrq).bind(QStringLiteral("iid"), b.iid).exec();
        lines.bind(QStringLiteral("dyf"), dyf).bind(QStringLiteral("sfrq"), sfrq).bind(QStringLiteral("djh"), b.djh).exec();
    });
}

BillStore::DeleteResult BillStore::deleteBill(const BillKey& b)
{
    Tdbhouse::Transaction transaction(Tdbhouse::Transaction::Mode::Immediate);
    SqliteStatement audited(kBillAudited);
    audited.bind(QStringLiteral("iid"), b.iid);
    if (!audited.next())
        return DeleteResult::Gone;
    if (audited.value(0).toString() == QStringLiteral("是"))
        return DeleteResult::RefusedAudited;
    audited.reset();
    SqliteStatement(kDeleteLines).bind(QStringLiteral("djh"), b.djh).exec();
    SqliteStatement(kDeleteBill).bind(QStringLiteral("iid"), b.iid).exec();
    transaction.commit();
    return DeleteResult::Deleted;
}

int BillStore::fillBatchBuffer(const QVector<qint64>& bills, const std::function<BufferRow(const QSqlRecord&)>& row)
{
    Tdbhouse::Transaction transaction;
    SqliteStatement(kClearBatchBuffer).exec();
    SqliteStatement read(kBillRow);
    std::unique_ptr<SqliteStatement> insert;
    int written = 0;
    for (qint64 iid : bills) {
        read.bind(QStringLiteral("iid"), iid);
        // a bill deleted since it was listed is not printed, nor one audited meanwhile
        const bool found = read.next();
        const QSqlRecord bill = found ? read.record() : QSqlRecord();
        read.reset();
        if (!found || !AuditedIs{QStringLiteral("否")}.admits(bill.value(QStringLiteral("shf"))))
            continue;
        const BufferRow values = row(bill);
        if (!insert) {
            QStringList columns, params;
            for (const auto& v : values) {
                columns << v.first;
                params << QLatin1Char(':') + v.first;
            }
            insert = std::make_unique<SqliteStatement>(kBatchRow.arg(columns.join(','), params.join(',')));
        }
        for (const auto& [column, value] : values)
            insert->bind(column, value);
        insert->exec();
        ++written;
    }
    transaction.commit();
    return written;
}

int BillStore::fillMeterSheet(MeterSheet sheet, int year)
{
    const bool water = sheet != MeterSheet::Electricity;
    const bool power = sheet != MeterSheet::Water;
    Tdbhouse::Transaction transaction;
    SqliteStatement(kClearSheet).exec();
    SqliteStatement households(kSheetHouseholds);
    SqliteStatement previousWater(kPreviousWater);
    SqliteStatement previousPower(kPreviousPower);
    SqliteStatement insert(kSheetRow);
    const auto previous = [year](SqliteStatement& st, const QVariant& hh) {
        st.bind(QStringLiteral("hh"), hh).bind(QStringLiteral("nf"), year).bind(QStringLiteral("t1"), 0);
        const double reading = st.next() ? st.value(0).toDouble() : 0.0;
        st.reset();
        return reading;
    };
    const QVariant none(QMetaType::fromType<double>());
    int count = 0;
    while (households.next()) {
        const QVariant hh = households.value(0);
        const auto write = [&](const char* meter, double reading) {
            insert.bind(QStringLiteral("yhbh"), hh)
                .bind(QStringLiteral("yhmc"), households.value(1))
                .bind(QStringLiteral("lxdh"), households.value(2))
                .bind(QStringLiteral("sqcs"), reading)
                .bind(QStringLiteral("bqcs"), none)
                .bind(QStringLiteral("shsl"), none)
                .bind(QStringLiteral("hjsl"), none)
                .bind(QStringLiteral("xmmc"), QString::fromUtf8(meter))
                .bind(QStringLiteral("ixh"), ++count)
                .bind(QStringLiteral("dysj"), Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .exec();
        };
        if (water)
            write("水表", previous(previousWater, hh));
        if (power)
            write("电表", previous(previousPower, hh));
    }
    transaction.commit();
    return count;
}
