/*
 * Holds the main menu's tables as function-local statics, built on first use: the top-level menus,
 * the commands in menu order with their handlers, and the windows that only a navigation button
 * opens. The main window reads these tables to build its menu and to register an opener for each
 * command. find searches the menu commands first and then the item-less windows. Each handler is
 * handed the main window and either opens a child window through its openChild or calls one of its
 * methods.
 */
#include "app/MainCommands.h"

#include "admin/TFormxtbf.h"
#include "admin/TFormxtcsh.h"
#include "admin/TFormzxbz.h"
#include "admin/Tuserfm.h"
#include "admin/Tyhsqglfm.h"
#include "app/TFormmain.h"
#include "basicdata/TFormdyzl.h"
#include "basicdata/TFormqtcs.h"
#include "basicdata/TFormsbyhgl.h"
#include "basicdata/TFormsfxmgl.h"
#include "bills/TFormdjgl.h"
#include "bills/TFormdzcx.h"
#include "bills/TFormsdcx.h"
#include "bills/TFormsfhzcx.h"
#include "bills/TFormxhtj.h"
#include "ui/Messages.h"

namespace MainCommands {

namespace {

// The import dialog is a stack object of this call, run through Messages::runModal, not a child
// window of the frame.
void openImport(TFormmain& main)
{
    TFormdyzl dialog(&main);
    Messages::runModal(&dialog);
}

// the support window alone has the system menu and can be minimised
void openSupport(TFormmain& main)
{
    // false keeps the window at its own size instead of maximising it.
    main.openChild(Formzxbz, false,
                   TFormmain::kNoBorderIcons | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint);
}

}

const std::vector<Menu>& menus()
{
    // The order here is the order in which buildMenu adds the top-level menus.
    static const std::vector<Menu> all = {
        {"m_jcsjgl", "基础数据管理"}, {"m_rccl", "收费管理"}, {"m_sjtj", "费用查询管理"},
        {"m_czygl", "操作员管理"},    {"m_xtwh", "系统维护"}, {"About", "在线帮助"},
    };
    return all;
}

const std::vector<Command>& commands()
{
    // Fields after the handler are help, keepsWindows and hidden, in that order. N3 is the only
    // hidden separator. N9 and n22 are help and keep the open windows. N4 is help but still closes
    // them first.
    static const std::vector<Command> all = {
        {"s_khzlgl", "住户信息登记", "m_jcsjgl", [](TFormmain& m) { m.openChild(Formsbyhgl, true); }},
        {"N18", "收费项目设置", "m_jcsjgl", [](TFormmain& m) { m.openChild(Formsfxmgl, true); }},
        {"s_qtsz", "其它设置", "m_jcsjgl", [](TFormmain& m) { m.openChild(Formqtcs, false); }},
        {"N2", "导入住户资料", "m_jcsjgl", openImport},
        {"N13", "单据管理", "m_rccl", [](TFormmain& m) { m.openChild(Formdjgl, true); }},
        {"s_sjtj", "费用明细查询", "m_sjtj", [](TFormmain& m) { m.openChild(Formsdcx, true); }},
        {"s_xhmxcx", "费用汇总查询", "m_sjtj", [](TFormmain& m) { m.openChild(Formsfhzcx, true); }},
        {"N5", "-", "m_sjtj"},
        {"N6", "财务收费对帐查询", "m_sjtj", [](TFormmain& m) { m.openChild(Formdzcx, true); }},
        {"s_xzczy", "编辑操作员", "m_czygl", [](TFormmain& m) { m.openChild(userfm, true); }},
        {"s_czysqgl", "操作员授权管理", "m_czygl", [](TFormmain& m) { m.openChild(yhsqglfm, true); }},
        {"s_sjbf", "数据备份和恢复", "m_xtwh", [](TFormmain& m) { m.openChild(Formxtbf, false); }},
        {"N3", "-", "m_xtwh", nullptr, false, false, true},
        {"s_csh", "系统初始化", "m_xtwh", [](TFormmain& m) { m.openChild(Formxtcsh, true); }},
        {"N9", "软件操作帮助", "About", [](TFormmain& m) { m.N9Click(); }, true, true},
        {"N4", "在线帮助", "About", openSupport, true},
        {"N116", "-", "About"},
        {"n22", "退出", "About", [](TFormmain& m) { m.close(); }, true, true},
    };
    return all;
}

const std::vector<Command>& windowsWithoutItem()
{
    // A null menu keeps these out of buildMenu. TFormdyzl reuses openImport and keeps the open
    // windows.
    static const std::vector<Command> all = {
        {"TFormxhtj", "住户费用汇总", nullptr, [](TFormmain& m) { m.openChild(Formxhtj, true); }},
        {"TFormdyzl", "导入客户资料", nullptr, openImport, false, true},
    };
    return all;
}

const Command* find(const QString& name)
{
    // The first exact, case-sensitive match wins, so a menu command shadows an item-less window of
    // the same name.
    for (const auto* list : {&commands(), &windowsWithoutItem()})
        for (const Command& c : *list)
            if (name == QLatin1String(c.name))
                return &c;
    return nullptr;
}

bool isHelp(const QString& name)
{
    // Only a command that stands in a menu counts. "n22" gives true, while "TFormdyzl" and any
    // unknown name give false.
    const Command* c = find(name);
    return c && c->menu && c->help;
}

}
