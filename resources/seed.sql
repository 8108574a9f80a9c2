-- What a new database holds: the permission catalogue in menu order, the company title and the administrator.
-- The administrator's password hash is set by the setup tool.

INSERT INTO fcd (ownerename, ownercname) VALUES ('m_jcsjgl', '基础数据管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_rccl', '收费管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_sjtj', '费用查询管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_czygl', '操作员管理');
INSERT INTO fcd (ownerename, ownercname) VALUES ('m_xtwh', '系统维护');
INSERT INTO fcd (ownerename, ownercname) VALUES ('About', '在线帮助');

INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 's_khzlgl', '住户信息登记');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N18', '收费项目设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 's_qtsz', '其它设置');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_jcsjgl', 'N2', '导入住户资料');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_rccl', 'N13', '单据管理');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 's_sjtj', '费用明细查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 's_xhmxcx', '费用汇总查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_sjtj', 'N6', '财务收费对帐查询');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_czygl', 's_xzczy', '编辑操作员');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_czygl', 's_czysqgl', '操作员授权管理');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_xtwh', 's_sjbf', '数据备份和恢复');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('m_xtwh', 's_csh', '系统初始化');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('About', 'N9', '软件操作帮助');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('About', 'N4', '在线帮助');
INSERT INTO scd (ownerename, funcename, funccname) VALUES ('About', 'n22', '退出');

INSERT INTO d_gsmcb (gsmc) VALUES ('请填写抬头');

INSERT INTO userk (dm, loginuser, pd, grant1, userid, yfjejx, ckmc)
  VALUES ('admin', '系统管理员', '', '', '001', 1, '');
